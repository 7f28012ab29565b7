// The fail panel's one tip: chosen from what the player did in the battle just lost, so it names the
// thing most worth doing differently next time.
#pragma once

namespace fortfall {

// Indexes into the scene's list of tip texts (`UiManager::failTips`), in this order.
enum class FailTip { HoldToFire = 0, FireTheChampion = 1, AimAtGates = 2, FillThePassage = 3 };

struct BattleFacts {
    int shots = 0;            // agents the cannon fired this battle, champions included
    int clones = 0;           // agents the gates added this battle
    int championsFired = 0;
    bool championCharged = false;  // the meter stood full when the level was lost
};

// Hardly a shot: hold to fire. A full meter never used: lift to fire a champion. Fewer clones than
// shots: the shots missed the gates. Otherwise the crowd was there but thin at the passage.
FailTip ChooseFailTip(const BattleFacts& facts);

}  // namespace fortfall
