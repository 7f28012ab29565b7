// One item of the shop: a cannon, a champion or a mob, bought with coins level by level and selected for
// the next battle. The item's scene object name keys its stored level and unlock flag. A tap on the item
// selects it once it has been bought (or was open from the start) and buys its first level otherwise; a
// further level is bought only through the item's upgrade button, never by a tap that means "select". The
// card says what the item does and what its next level adds, and a price the coins do not cover shows red.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace fortfall {

enum class ITEM_TYPE { CANNON = 0, CHAMPION = 1, MOB = 2 };

class ShopItemScript : public ff::Component {
    FF_COMPONENT(ShopItemScript)
public:
    ITEM_TYPE itemType = ITEM_TYPE::CANNON;
    int shopId = 0;                  // index in its kind's list; the value stored when selected
    int myLevel = 0;                 // levels bought so far (0 = never)
    int totalLevels = 1;             // at this level the item is owned
    std::vector<float> allPrices;    // coins; the next level costs allPrices[myLevel]
    ff::Ref<ff::Text> levelText;     // "LV 1/3" once bought
    ff::Ref<ff::Text> priceText;     // the price of the first level while the item is for sale
    ff::Ref<ff::Button> button;      // the item's own button; interactable follows the lock
    ff::Ref<ff::GameObject> selected;
    ff::Ref<ff::GameObject> owned;
    ff::Ref<ff::GameObject> jumpPos;  // where the coins of a purchase fly to
    bool isUnlocked = false;          // true: a tap selects; false: a tap buys the first level
    int unlockValue = 0;
    ff::Ref<ff::GameObject> lockImg;
    bool preUnlocked = false;         // open and selectable from the start
    ff::Ref<ff::GameObject> forSale;        // shown while a tap buys (the price tag)
    ff::Ref<ff::GameObject> upgradeButton;  // shown while a further level can be bought
    ff::Ref<ff::Text> upgradePriceText;
    std::string description;              // what the item does, as the card says it ("3 units a shot")
    float shotDelay = 0.0f;               // cannons: the delay between shots at level 1, seconds
    int unitsPerShot = 1;                 // cannons: units a shot sends
    ff::Ref<ff::Text> descriptionText;
    ff::Ref<ff::Text> nextText;           // what the next level adds ("NEXT: +15 % FIRE RATE")
    ff::Color poorColor{1.0f, 0.36f, 0.3f, 1.0f};       // a price the coins do not cover
    ff::Color poorTagColor{0.23f, 0.25f, 0.3f, 1.0f};   // and the tag or button behind it

    template <class V>
    void Fields(V& v) {
        v("itemType", itemType);
        v("shopId", shopId);
        v("myLevel", myLevel);
        v("totalLevels", totalLevels);
        v("allPrices", allPrices);
        v("levelText", levelText);
        v("priceText", priceText);
        v("button", button);
        v("selected", selected);
        v("owned", owned);
        v("jumpPos", jumpPos);
        v("isUnlocked", isUnlocked);
        v("unlockValue", unlockValue);
        v("lockImg", lockImg);
        v("preUnlocked", preUnlocked);
        v("forSale", forSale);
        v("upgradeButton", upgradeButton);
        v("upgradePriceText", upgradePriceText);
        v("description", description);
        v("shotDelay", shotDelay);
        v("unitsPerShot", unitsPerShot);
        v("descriptionText", descriptionText);
        v("nextText", nextText);
        v("poorColor", poorColor);
        v("poorTagColor", poorTagColor);
    }
    static void Methods(ff::MethodTable<ShopItemScript>& m) {
        m("SelectItem", &ShopItemScript::SelectItem);
        m("UpgradeItem", &ShopItemScript::UpgradeItem);
    }

    void Start() override;
    // Keeps the price's colour with the coin total.
    void Update() override;

    void SelectItem();
    void UpgradeItem();
    void UnlockButton();
    void CheckUnlockStatus();
    void TestMode();
    void SetPrice_Level();

    // The price of the next level, or nothing once every level is bought (or the price list is short).
    std::optional<float> NextPrice() const;
    bool CanUpgrade() const { return isUnlocked && myLevel < totalLevels && NextPrice().has_value(); }

    // Shop prices: the price in thousands followed by "K" (1500 -> "1.5K", 250 -> "0.25K", 2000 -> "2K").
    static std::string FormatPrice(float price);
    // What the level after `level` adds, as the card says it ("+15 % FIRE RATE").
    std::string LevelStep(int level) const;
    // Whether the coin total covers the next price (false once every level is bought).
    bool Affordable(float coins) const;

private:
    bool Buy();
    void Select();
    void ShowSelected(bool on);
    void Refresh();
    void ShowAffordable(bool affordable);
    int _shownAffordable = -1;  // -1: not shown yet
    ff::Color _tagColor{0, 0, 0, 0};
    ff::Color _upgradeColor{0, 0, 0, 0};
    ff::Color _priceColor{1, 1, 1, 1};
    ff::Color _upgradePriceColor{1, 1, 1, 1};
    bool _coloursKept = false;
};

}  // namespace fortfall

FF_ENUM(fortfall::ITEM_TYPE, {"CANNON", 0}, {"CHAMPION", 1}, {"MOB", 2})
