// What the levels bought in the shop do in battle: a cannon fires sooner, a champion's meter fills faster,
// mobs walk faster. Level 1 is the item as it comes; every further level adds the step below.
#pragma once

#include <algorithm>

namespace fortfall::ItemLevels {

inline constexpr float FireDelayStep = 0.10f;  // fraction of the fire delay taken off per level
inline constexpr float ChargeStep = 0.25f;     // fraction added to the champion charge per shot, per level
inline constexpr float MobSpeedStep = 0.08f;   // fraction added to a mob's walking speed per level

inline float Above(int level) { return static_cast<float>(std::max(0, level - 1)); }
inline float FireDelayScale(int cannonLevel) { return std::max(0.5f, 1.0f - FireDelayStep * Above(cannonLevel)); }
inline float ChargeScale(int championLevel) { return 1.0f + ChargeStep * Above(championLevel); }
inline float MobSpeedScale(int mobLevel) { return 1.0f + MobSpeedStep * Above(mobLevel); }

}  // namespace fortfall::ItemLevels
