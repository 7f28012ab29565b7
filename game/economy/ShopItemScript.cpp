/*
 * Runs one shop card: it restores the bought level from the preference store, decides whether a
 * tap selects or buys, and draws the labels from that state. The branches of Start end in
 * SetPrice_Level and Refresh, which redraws the whole card. Taps enter through SelectItem or
 * UpgradeItem; Buy charges UiManager's coin total, stores level and selection, and refreshes
 * again. Between redraws, Update repaints only the colours. myLevel is both the number of levels
 * bought and the index of the next price, so NextPrice gates labels, affordability and purchases
 * alike.
 */
#include "game/economy/ShopItemScript.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "game/economy/ItemLevels.h"
#include "game/economy/SaveKeys.h"
#include "game/economy/ShopManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/RunStats.h"
#include "game/presentation/CoinAnimation.h"
#include "game/ui/UiManager.h"
#include "game/ui/Widgets.h"

namespace fortfall {
std::string ShopItemScript::FormatPrice(float price) {
    if (!std::isfinite(price)) return "?";
    // The largest finite float, about 3.4e38, prints here as 36 digits, a point and three
    // decimals, so 64 bytes hold it.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(price) / 1000.0);
    std::string s(buffer);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point has ended the loop above, so zeros of the whole part survive: 10000 goes "10.000",
    // "10.", "10K".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s + "K";
}

// The gain is relative to the value at `level`, not at level 1: a step of 0.2 on a scale of 1.2 is
// 0.167 and reads "+17 % ".
std::string ShopItemScript::LevelStep(int level) const {
    auto percent = [](float share) { return "+" + std::to_string(static_cast<int>(std::lround(share * 100.0f))) + " % "; };
    switch (itemType) {
        // Steps on the level-1 value: each level adds the same share of it.
        case ITEM_TYPE::CHAMPION: return percent(ItemLevels::ChargeStep / ItemLevels::ChargeScale(level)) + "CHARGE";
        case ITEM_TYPE::MOB: return percent(ItemLevels::MobSpeedStep / ItemLevels::MobSpeedScale(level)) + "SPEED";
        case ITEM_TYPE::CANNON: break;
    }
    return percent(ItemLevels::FireRateGain(shotDelay, level)) + "FIRE RATE";
}

bool ShopItemScript::Affordable(float coins) const {
    std::optional<float> price = NextPrice();
    return price && coins >= *price;
}

// Holds the bounds for every price lookup on the card. With totalLevels 3 and prices {500, 1000},
// level 1 costs 1000 next and level 2 has no price.
std::optional<float> ShopItemScript::NextPrice() const {
    if (myLevel < 0 || myLevel >= totalLevels || static_cast<size_t>(myLevel) >= allPrices.size()) return std::nullopt;
    float price = allPrices[static_cast<size_t>(myLevel)];
    // Comparisons with NaN are false, so a NaN price would slip past Buy's "too few coins" test;
    // it counts as no price instead.
    if (!std::isfinite(price) || price < 0.0f) return std::nullopt;
    return price;
}

void ShopItemScript::Start() {
    const std::string& name = gameObject().name;
    // Comes first because the price check and the level range below both rely on totalLevels.
    if (totalLevels < 1) {
        ff::Log::Error("shop item " + name + ": totalLevels " + std::to_string(totalLevels) + " is below 1; using 1");
        totalLevels = 1;
    }
    if (allPrices.size() < static_cast<size_t>(totalLevels)) {
        ff::Log::Error("shop item " + name + " has " + std::to_string(allPrices.size()) + " prices for " +
                       std::to_string(totalLevels) + " levels; the levels without a price cannot be bought");
    }
    int stored = ff::Prefs::GetInt(SaveKeys::ItemLevel(name), 0);
    myLevel = stored;
    // Corrected in memory only; the store keeps its value until the next purchase. With three
    // levels, a stored 5 becomes 3 and a stored -1 becomes 0.
    if (stored < 0 || stored > totalLevels) {
        myLevel = stored < 0 ? 0 : totalLevels;
        ff::Log::Error("shop item " + name + ": stored level " + std::to_string(stored) + " is outside 0.." +
                       std::to_string(totalLevels) + "; using " + std::to_string(myLevel));
    }
    // A starter item owns its first level from the start; a bought item stays bought across loads.
    if (preUnlocked && myLevel < 1) myLevel = 1;
    if (preUnlocked || myLevel >= 1) isUnlocked = true;
    unlockValue = ff::Prefs::GetInt(SaveKeys::ItemUnlock(name), 0);
    GameManager* gm = GameManager::instance;
    if (gm && gm->testMode) {
        // A starter skips CheckUnlockStatus, which would lock it while its stored flag is 0.
        if (preUnlocked) {
            Show(lockImg, false);
            SetPrice_Level();
        } else {
            CheckUnlockStatus();
        }
    } else {
        // Taken when testMode is off or there is no GameManager.
        TestMode();
    }
}

void ShopItemScript::CheckUnlockStatus() {
    // In test mode the unlock steps open items one by one, by their stored flag alone; a locked item
    // cannot be tapped.
    bool open = unlockValue != 0;
    isUnlocked = open;
    if (button) button->SetInteractable(open);
    Show(lockImg, !open);
    SetPrice_Level();
}

// Makes the card tappable but leaves isUnlocked alone, so an item not bought yet still sells its
// first level on a tap.
void ShopItemScript::TestMode() {
    if (button) button->SetInteractable(true);
    Show(lockImg, false);
    SetPrice_Level();
}

void ShopItemScript::SetPrice_Level() {
    if (myLevel >= totalLevels) isUnlocked = true;
    Refresh();
}

void ShopItemScript::Refresh() {
    std::optional<float> price = NextPrice();
    Show(forSale, !isUnlocked);
    if (!isUnlocked) SetText(priceText, price ? FormatPrice(*price) : "-");
    SetText(levelText, isUnlocked ? "LV " + std::to_string(myLevel) + "/" + std::to_string(totalLevels) : "");
    bool upgrade = CanUpgrade();
    Show(upgradeButton, upgrade);
    // CanUpgrade has already required a price, so the dereference cannot meet an empty optional.
    if (upgrade) SetText(upgradePriceText, "UPGRADE " + FormatPrice(*price));
    Show(owned, myLevel >= totalLevels);
    SetText(descriptionText, description);
    // What buying on gives: the levels to come for an item not bought yet, the next one for a bought one.
    std::string step = LevelStep(std::max(1, myLevel));
    if (myLevel >= totalLevels) {
        SetText(nextText, "MAX LEVEL");
    } else if (!isUnlocked || myLevel < 1) {
        SetText(nextText, "LEVELS: " + step);
    } else {
        SetText(nextText, "NEXT: " + step);
    }
    _shownAffordable = -1;
    UiManager* ui = UiManager::instance;
    // Without a UiManager the card is drawn as if the player had 0 coins.
    ShowAffordable(Affordable(ui ? ui->totalCoins : 0.0f));
}

void ShopItemScript::Update() {
    UiManager* ui = UiManager::instance;
    if (!ui || !isActiveAndEnabled()) return;
    bool affordable = Affordable(ui->totalCoins);
    // Repaints only on a change; -1 equals neither 0 nor 1, so a card not painted yet is always
    // painted.
    if (static_cast<int>(affordable) != _shownAffordable) ShowAffordable(affordable);
}

void ShopItemScript::ShowAffordable(bool affordable) {
    _shownAffordable = affordable ? 1 : 0;
    ff::Image* tag = forSale ? forSale->GetComponent<ff::Image>() : nullptr;
    ff::Image* upgrade = upgradeButton ? upgradeButton->GetComponent<ff::Image>() : nullptr;
    // Read once, before the first repaint: a later read could pick up the poor colours and keep
    // them as the affordable ones.
    if (!_coloursKept) {
        // The scene's colours are the affordable look.
        if (tag) _tagColor = tag->color;
        if (upgrade) _upgradeColor = upgrade->color;
        if (priceText) _priceColor = priceText->color;
        if (upgradePriceText) _upgradePriceColor = upgradePriceText->color;
        _coloursKept = true;
    }
    if (tag) tag->color = affordable ? _tagColor : poorTagColor;
    if (upgrade) upgrade->color = affordable ? _upgradeColor : poorTagColor;
    if (priceText) priceText->color = affordable ? _priceColor : poorColor;
    if (upgradePriceText) upgradePriceText->color = affordable ? _upgradePriceColor : poorColor;
}

void ShopItemScript::SelectItem() {
    if (isUnlocked) {
        Select();
        // Must follow Select, which clears the highlight of every item of this kind, this one
        // included.
        ShowSelected(true);
        return;
    }
    Buy();
}

void ShopItemScript::UpgradeItem() {
    // With no level open there is nothing to upgrade, so the button acts like a tap and buys the
    // first level.
    if (!isUnlocked) {
        SelectItem();
        return;
    }
    if (CanUpgrade()) Buy();
}

bool ShopItemScript::Buy() {
    UiManager* ui = UiManager::instance;
    if (!ui) return false;
    std::optional<float> price = NextPrice();
    if (!price || ui->totalCoins < *price) {
        ui->ShowNoMoney();
        return false;
    }
    // The coins, the item's level and the selection land together or not at all.
    ff::PrefsTransaction purchase;
    const std::string& name = gameObject().name;
    // The flag is set along with the level because CheckUnlockStatus opens items by the flag
    // alone.
    unlockValue = 1;
    ff::Prefs::SetInt(SaveKeys::ItemUnlock(name), 1);
    ui->SpendCoins(*price);
    Select();
    // The coins fly from the counter to the card, as long as the card is shown.
    CoinAnimation* coins = CoinAnimation::instance;
    if (coins && coins->CoinBar && jumpPos) {
        StartRoutine(coins->Animate(coins->CoinBar, jumpPos->transform().position(), 50, true));
    }
    ShowSelected(true);
    isUnlocked = true;
    // Raised only after the price was read and spent: the first purchase charges allPrices[0] and
    // stores level 1.
    ++myLevel;
    ff::Prefs::SetInt(SaveKeys::ItemLevel(name), myLevel);
    // ShopManager::Update watches the length of this list to know when its tab badges are due.
    RunStats::purchases.push_back({name, myLevel, *price});
    ff::Log::Info("Bought " + name + " level " + std::to_string(myLevel) + " for " + FormatPrice(*price));
    Refresh();
    return true;
}

void ShopItemScript::Select() {
    ShopManager* shop = ShopManager::instance;
    if (!shop) return;
    switch (itemType) {
        case ITEM_TYPE::CANNON: shop->SelectCannon(shopId); break;
        case ITEM_TYPE::CHAMPION: shop->SelectChampion(shopId); break;
        case ITEM_TYPE::MOB: shop->SelectMob(shopId); break;
    }
    shop->DeselectAllButtons(shop->ListOf(itemType));
}

void ShopItemScript::ShowSelected(bool on) { Show(selected, on); }

// Records the flag without redrawing; isUnlocked and the lock image follow when CheckUnlockStatus
// next runs.
void ShopItemScript::UnlockButton() {
    unlockValue = 1;
    ff::Prefs::SetInt(SaveKeys::ItemUnlock(gameObject().name), 1);
}

}  // namespace fortfall
