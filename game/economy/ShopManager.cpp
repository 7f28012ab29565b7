/*
 * Keeps a scene's shop state: the selected item of each kind, the home tabs, the unlock step and
 * the multiplier bar. Start loads the selections from the preference store; the cards then report
 * new ones through the static instance, and each is stored at once. Levels and affordability are
 * read from the store rather than from the cards. The bar is a named routine that
 * StartMultiplierBar launches; LightBlock keeps the lit block in currentMultiplier until
 * SelectMultiplier freezes it, after which this object does not start the bar again.
 */
#include "game/economy/ShopManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Image.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameState.h"
#include "game/flow/RunStats.h"
#include "game/presentation/CoinAnimation.h"
#include "game/ui/UiManager.h"
#include "game/ui/Widgets.h"

namespace fortfall {
namespace {

// Returns null for an index outside the list, so callers need one null check instead of their own
// bounds test.
template <class T>
T* At(const std::vector<ff::Ref<T>>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].Get() : nullptr;
}

// A stored selection must name an item of its list; anything else falls back to the first item.
int StoredSelection(std::string_view key, size_t count) {
    int stored = ff::Prefs::GetInt(key, 0);
    // An empty list cannot judge an index, so a scene without items keeps a stored 2. With three
    // items, 0 to 2 pass and 3 falls back to 0; the store itself is not rewritten.
    if (stored >= 0 && (count == 0 || static_cast<size_t>(stored) < count)) return stored;
    ff::Log::Error("stored " + std::string(key) + " " + std::to_string(stored) + " is not one of the " +
                   std::to_string(count) + " shop items; using 0");
    return 0;
}

}  // namespace

void ShopManager::Awake() {
    instance = this;
    // The same object is also published through its ShopUnlocks base, whose unlockNextItem it
    // overrides.
    ShopUnlocks::instance = this;
}

void ShopManager::OnDestroy() {
    // Each pointer is cleared only while it still names this object, so a manager that has taken
    // over stays registered.
    if (instance == this) instance = nullptr;
    if (ShopUnlocks::instance == this) ShopUnlocks::instance = nullptr;
}

void ShopManager::Start() {
    mobToUnlock = ff::Prefs::GetInt(SaveKeys::MobToUnlock, 0);
    if (mobToUnlock < 0) {
        ff::Log::Error("stored MobToUnlock " + std::to_string(mobToUnlock) + " is negative; using 0");
        mobToUnlock = 0;
    }
    currentCannon = StoredSelection(SaveKeys::Cannon, cannonButtons.size());
    currentChampion = StoredSelection(SaveKeys::Champion, championButtons.size());
    currentMob = StoredSelection(SaveKeys::Mob, mobButtons.size());
    if (ff::SceneManager::ActiveBuildIndex() == kHomeScene) CurrentlySelected();
}

const std::vector<ff::Ref<ShopItemScript>>& ShopManager::ListOf(ITEM_TYPE type) const {
    switch (type) {
        case ITEM_TYPE::CHAMPION: return championButtons;
        case ITEM_TYPE::MOB: return mobButtons;
        case ITEM_TYPE::CANNON: break;
    }
    // Cannons return here, outside the switch, so a value outside the enum also yields a valid
    // list.
    return cannonButtons;
}

int ShopManager::LevelOf(ITEM_TYPE type, int index) const {
    const ShopItemScript* item = At(ListOf(type), index);
    if (!item) return 1;
    int level = ff::Prefs::GetInt(SaveKeys::ItemLevel(item->gameObject().name), 0);
    // std::clamp needs its upper bound not below the lower one, hence the floor of 1, which
    // ShopItemScript::Start applies to totalLevels too. A stored 7 of 3 levels gives 3.
    level = std::clamp(level, 0, std::max(1, item->totalLevels));
    return item->preUnlocked ? std::max(level, 1) : level;
}

// Applies the same price rules as ShopItemScript::NextPrice, but to the stored level; keep the two
// in step, or a badge and its card will disagree.
bool ShopManager::AnyAffordable(ITEM_TYPE type, float coins) const {
    const auto& list = ListOf(type);
    for (size_t i = 0; i < list.size(); ++i) {
        const ShopItemScript* item = list[i].Get();
        if (!item) continue;
        int level = LevelOf(type, static_cast<int>(i));
        if (level >= item->totalLevels || static_cast<size_t>(level) >= item->allPrices.size()) continue;
        float price = item->allPrices[static_cast<size_t>(level)];
        if (std::isfinite(price) && price >= 0.0f && coins >= price) return true;
    }
    return false;
}

void ShopManager::ShowTabBadges() {
    UiManager* ui = UiManager::instance;
    float coins = ui ? ui->totalCoins : 0.0f;
    // Remembers the inputs of this drawing, so that Update can skip frames in which neither has
    // changed.
    _badgesCoins = coins;
    _badgesPurchases = RunStats::purchases.size();
    for (ITEM_TYPE type : {ITEM_TYPE::CANNON, ITEM_TYPE::CHAMPION, ITEM_TYPE::MOB}) {
        // Tab 0 belongs to the castle, so the kinds shift by one: cannons use badge 1 and mobs
        // badge 3. A shorter badge list simply leaves the later kinds out.
        size_t tab = static_cast<size_t>(type) + 1;
        if (tab < tabBadges.size()) Show(tabBadges[tab], AnyAffordable(type, coins));
    }
}

void ShopManager::Update() {
    if (tabBadges.empty()) return;
    UiManager* ui = UiManager::instance;
    float coins = ui ? ui->totalCoins : 0.0f;
    // The initial -1 coins and the largest size_t match no ordinary state, so the first Update
    // draws the badges.
    if (coins != _badgesCoins || RunStats::purchases.size() != _badgesPurchases) ShowTabBadges();
}

// The index is stored unchecked; StoredSelection tests it against the list at the next Start.
void ShopManager::SelectCannon(int index) {
    currentCannon = index;
    ff::Prefs::SetInt(SaveKeys::Cannon, index);
    ff::Log::Info(std::to_string(index));
}

void ShopManager::SelectChampion(int index) {
    currentChampion = index;
    ff::Prefs::SetInt(SaveKeys::Champion, index);
    ff::Log::Info(std::to_string(index));
}

void ShopManager::SelectMob(int index) {
    currentMob = index;
    ff::Prefs::SetInt(SaveKeys::Mob, index);
    ff::Log::Info(std::to_string(index));
}

// Clears the whole list, so nobody has to track the previous highlight; the caller lights the new
// item afterwards.
void ShopManager::DeselectAllButtons(const std::vector<ff::Ref<ShopItemScript>>& list) {
    for (const auto& item : list) {
        if (item) Show(item->selected, false);
    }
}

void ShopManager::CurrentlySelected() {
    if (ShopItemScript* item = At(cannonButtons, currentCannon)) Show(item->selected, true);
    if (ShopItemScript* item = At(championButtons, currentChampion)) Show(item->selected, true);
    if (ShopItemScript* item = At(mobButtons, currentMob)) Show(item->selected, true);
}

void ShopManager::SelectionIndex(int index) {
    // Everything is hidden before the index is checked, so a bad index leaves no tab open.
    UnselectSelection();
    if (index < 0 || static_cast<size_t>(index) >= selectionItems.size()) {
        ff::Log::Error("no home tab " + std::to_string(index));
        return;
    }
    Show(selectionItems[static_cast<size_t>(index)], true);
    if (static_cast<size_t>(index) < selectionPanels.size()) Show(selectionPanels[static_cast<size_t>(index)], true);
    if (UiManager* ui = UiManager::instance) ui->CheckSwipeArrows();
    // Icons on their way to a card of the panel just hidden would land on nothing, over the next tab.
    if (CoinAnimation* flights = CoinAnimation::instance) flights->ClearFlights();
}

void ShopManager::UnselectSelection() {
    for (size_t i = 0; i < selectionItems.size(); ++i) {
        Show(selectionItems[i], false);
        if (i < selectionPanels.size()) Show(selectionPanels[i], false);
    }
}

void ShopManager::ActivateScrollCastle() {
    UiManager* ui = UiManager::instance;
    // A visible level castle is swapped for the scroll castle and rotation is allowed; a call with
    // it hidden or absent only turns rotation off.
    if (levelCastle && levelCastle->activeSelf()) {
        if (ui) ui->canRotateCastle = true;
        levelCastle->SetActive(false);
        Show(scrollCastle, true);
    } else if (ui) {
        ui->canRotateCastle = false;
    }
}

void ShopManager::unlockNextItem() {
    // The step rises before it is used, so the first call from 0 opens index 1 in each list. The
    // limit check avoids signed overflow.
    if (mobToUnlock < std::numeric_limits<int>::max()) ++mobToUnlock;
    ff::Prefs::SetInt(SaveKeys::MobToUnlock, mobToUnlock);
    std::string missing;
    for (auto [list, kind] : {std::pair{&mobButtons, "mob"}, std::pair{&cannonButtons, "cannon"},
                              std::pair{&championButtons, "champion"}}) {
        // One step serves all three lists: step 2 opens mob 2, cannon 2 and champion 2, where they
        // exist.
        if (ShopItemScript* item = At(*list, mobToUnlock)) {
            item->UnlockButton();
        } else {
            missing += missing.empty() ? kind : std::string(", ") + kind;
        }
    }
    // Past the end of a list there is nothing left to open: say so once and let the win go on.
    if (!missing.empty()) ff::Log::Info("unlock step " + std::to_string(mobToUnlock) + " opens no " + missing + " item");
}

void ShopManager::StartMultiplierBar() {
    if (!canAnimateBar || _barStopped) return;
    // Stops a run already under way, so that a second call does not leave two routines lighting
    // blocks in turn.
    StopRoutine("AnimateMultipliers");
    StartRoutine("AnimateMultipliers", AnimateMultipliers());
}

void ShopManager::LightBlock(int index) {
    ff::GameObject* block = At(multiplyBlocks, index);
    // Set before the null check below, so the recorded block, the claim label and the dimming
    // agree even when the list entry is empty.
    currentMultiplier = index;
    if (claimLabel && index >= 0 && static_cast<size_t>(index) < multiplierFactors.size()) {
        claimLabel->SetText("CLAIM x" + std::to_string(multiplierFactors[static_cast<size_t>(index)]));
    }
    // The lit block stands out: the others are dimmed.
    for (size_t i = 0; i < multiplyBlocks.size(); ++i) {
        ff::GameObject* b = multiplyBlocks[i].Get();
        if (auto* image = b ? b->GetComponent<ff::Image>() : nullptr) image->SetAlpha(static_cast<int>(i) == index ? 1.0f : 0.45f);
    }
    if (!block) return;
    ff::TweenComponent::RestartById(*block, "ScaleUp");
    // The pointer stands over the lit block, so what the player sees lit is what a tap takes.
    if (arrow) {
        ff::Vec3 p = arrow->transform().position();
        // Only x changes; the pointer keeps its own height and depth.
        p.x = block->transform().position().x;
        arrow->transform().SetPosition(p);
    }
}

// Sweeps forward, then back, with both ends lit twice in a row: three blocks go 0, 1, 2, 2, 1, 0.
// At 0.5 seconds a step, block 2 stays lit for a full second.
ff::Routine ShopManager::AnimateMultipliers() {
    for (;;) {
        if (!canAnimateBar) co_return;
        int n = static_cast<int>(multiplyBlocks.size());
        // Without blocks neither sweep would run, and the routine would spin once a frame for
        // nothing.
        if (n == 0) co_return;
        for (int i = 0; i < n && canAnimateBar; ++i) {
            LightBlock(i);
            co_await ff::WaitSeconds(BlockSeconds);
        }
        for (int i = n - 1; i >= 0 && canAnimateBar; --i) {
            LightBlock(i);
            co_await ff::WaitSeconds(BlockSeconds);
        }
        co_await ff::NextFrame();
    }
}

void ShopManager::SelectMultiplier() {
    // The routine stops first, so no later LightBlock can move currentMultiplier away from the
    // block the player stopped on.
    StopRoutine("AnimateMultipliers");
    canAnimateBar = false;
    _barStopped = true;
    if (arrow) ff::TweenComponent::KillAll(*arrow);
    ff::Log::Info(std::to_string(currentMultiplier) + " my Multiply Value");
    if (ff::GameObject* block = At(multiplyBlocks, currentMultiplier)) {
        // Three runs of 0.3 seconds, 0.9 in all.
        ff::Tweens::Scale(block->transform(), ff::Vec3(1.4f, 1.4f, 0.0f), 0.3f).SetLoops(3, ff::LoopType::Restart);
    }
}

int ShopManager::FactorOf(int index) const {
    // A factor below 1 counts as missing, so the result is at least 1. With factors {2, 3, 5},
    // index 1 gives 3 and index 3 gives 1.
    if (index >= 0 && static_cast<size_t>(index) < multiplierFactors.size() && multiplierFactors[static_cast<size_t>(index)] >= 1) {
        return multiplierFactors[static_cast<size_t>(index)];
    }
    ff::Log::Error("multiplier block " + std::to_string(index) + " has no factor; paying x1");
    return 1;
}

}  // namespace fortfall
