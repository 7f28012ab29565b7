#include "game/ui/FailTips.h"

namespace fortfall {

namespace {
// Fewer shots than this in a lost battle: the finger was hardly down.
constexpr int kFewShots = 5;
}  // namespace

FailTip ChooseFailTip(const BattleFacts& facts) {
    if (facts.shots < kFewShots) return FailTip::HoldToFire;
    if (facts.championCharged && facts.championsFired == 0) return FailTip::FireTheChampion;
    if (facts.clones < facts.shots) return FailTip::AimAtGates;
    return FailTip::FillThePassage;
}

}  // namespace fortfall
