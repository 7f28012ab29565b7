// What the levels bought in the shop do in battle: a cannon fires more often, a champion's meter fills
// faster, mobs walk faster. Level 1 is the item as it comes; every further level adds the step below. The
// shop's cards quote these steps, so what a card promises is what the battle does.
#pragma once

#include <algorithm>

namespace fortfall::ItemLevels {

inline constexpr float FireRateStep = 0.15f;  // shots per second added per level, as a share of level 1's
inline constexpr float ChargeStep = 0.25f;    // champion charge per shot added per level, as a share
inline constexpr float MobSpeedStep = 0.10f;  // walking speed added per level, as a share

inline float Above(int level) { return static_cast<float>(std::max(0, level - 1)); }
// The fire delay at a cannon level: the rate goes up by a step per level, so the delay is divided by it.
inline float FireDelayScale(int cannonLevel) { return 1.0f / (1.0f + FireRateStep * Above(cannonLevel)); }
inline float ChargeScale(int championLevel) { return 1.0f + ChargeStep * Above(championLevel); }
inline float MobSpeedScale(int mobLevel) { return 1.0f + MobSpeedStep * Above(mobLevel); }

}  // namespace fortfall::ItemLevels
