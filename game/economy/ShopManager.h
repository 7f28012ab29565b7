// The shop of a scene: the three item lists (cannons, champions, mobs) and the stored selection of each,
// the home screen's tabs and castle views, the unlock step taken when a level castle has been fully
// taken, and the win panel's multiplier bar, whose blocks light up one after another, back and forth,
// until the player stops it. One per scene, home and battle alike.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/economy/ShopItemScript.h"
#include "game/economy/ShopUnlocks.h"

namespace fortfall {

class ShopManager : public ff::Component, public ShopUnlocks {
    FF_COMPONENT(ShopManager)
public:
    inline static ShopManager* instance = nullptr;

    // Seconds each block of the multiplier bar stays lit: long enough to see it and tap on it.
    static constexpr float BlockSeconds = 0.5f;

    std::vector<ff::Ref<ShopItemScript>> cannonButtons;
    std::vector<ff::Ref<ShopItemScript>> championButtons;
    std::vector<ff::Ref<ShopItemScript>> mobButtons;
    int currentCannon = 0;
    int currentChampion = 0;
    int currentMob = 0;
    std::vector<ff::Ref<ff::GameObject>> multiplyBlocks;  // each with a "ScaleUp" tween component
    std::vector<int> multiplierFactors;                   // the factor each block pays, one per block
    int currentMultiplier = 0;                            // the block lit last
    bool canAnimateBar = false;
    ff::Ref<ff::GameObject> arrow;                        // the bar's pointer, kept over the lit block
    ff::Ref<ff::Text> claimLabel;                         // the claim button's label: what a tap now pays
    std::vector<ff::Ref<ff::GameObject>> selectionItems;   // tab highlights
    std::vector<ff::Ref<ff::GameObject>> selectionPanels;  // the panel of each tab; may be empty
    // Per tab (the castle's first, then cannons, champions, mobs): a badge shown while the coin total
    // covers an item of that tab or its next level; entries may be empty.
    std::vector<ff::Ref<ff::GameObject>> tabBadges;
    ff::Ref<ff::GameObject> scrollCastle;
    ff::Ref<ff::GameObject> levelCastle;
    int mobToUnlock = 0;

    template <class V>
    void Fields(V& v) {
        v("cannonButtons", cannonButtons);
        v("championButtons", championButtons);
        v("mobButtons", mobButtons);
        v("multiplyBlocks", multiplyBlocks);
        v("multiplierFactors", multiplierFactors);
        v("currentMultiplier", currentMultiplier);
        v("canAnimateBar", canAnimateBar);
        v("arrow", arrow);
        v("claimLabel", claimLabel);
        v("selectionItems", selectionItems);
        v("selectionPanels", selectionPanels);
        v("tabBadges", tabBadges);
        v("scrollCastle", scrollCastle);
        v("levelCastle", levelCastle);
    }
    static void Methods(ff::MethodTable<ShopManager>& m) {
        m("StartMultiplierBar", &ShopManager::StartMultiplierBar);
        m("SelectMultiplier", &ShopManager::SelectMultiplier);
        m("SelectionIndex", &ShopManager::SelectionIndex);
        m("UnselectSelection", &ShopManager::UnselectSelection);
        m("ActivateScrollCastle", &ShopManager::ActivateScrollCastle);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SelectCannon(int index);
    void SelectChampion(int index);
    void SelectMob(int index);
    void DeselectAllButtons(const std::vector<ff::Ref<ShopItemScript>>& list);
    void CurrentlySelected();
    void SelectionIndex(int index);
    void UnselectSelection();
    void ActivateScrollCastle();
    void unlockNextItem() override;

    // Starts AnimateMultipliers under its name (what the win panel calls when it shows).
    void StartMultiplierBar();
    ff::Routine AnimateMultipliers();
    void SelectMultiplier();
    // The factor of block `index`: 1 (with one log line) for a block that has no factor.
    int FactorOf(int index) const;
    bool barStopped() const { return _barStopped; }

    const std::vector<ff::Ref<ShopItemScript>>& ListOf(ITEM_TYPE type) const;
    // The stored level of item `index` of a kind (a starter owns level 1), kept within its levels; 1 when
    // the scene lists no such item. Read from the store, so it holds for items that never showed.
    int LevelOf(ITEM_TYPE type, int index) const;
    // Whether `coins` buy some item of the kind, or the next level of one, by the stored levels (the
    // cards of a tab not opened yet have not read theirs).
    bool AnyAffordable(ITEM_TYPE type, float coins) const;
    void ShowTabBadges();

private:
    void LightBlock(int index);
    bool _barStopped = false;
    float _badgesCoins = -1.0f;
    size_t _badgesPurchases = static_cast<size_t>(-1);
};

}  // namespace fortfall
