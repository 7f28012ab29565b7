// What the levels bought in the shop do in battle: a cannon waits less between shots, a champion's meter
// fills faster, mobs walk faster. Level 1 is the item as it comes; every further level adds the step below.
// The shop's cards are worked out from these steps, so what a card promises is what the battle does.
#pragma once

#include <algorithm>

namespace fortfall::ItemLevels {

inline constexpr float FireDelayStep = 0.5f;  // the delay between shots is divided by 1 + this per level
inline constexpr float ChargeStep = 0.25f;    // champion charge per shot added per level, as a share
inline constexpr float MobSpeedStep = 0.10f;  // walking speed added per level, as a share

inline float Above(int level) { return static_cast<float>(std::max(0, level - 1)); }
inline float FireDelayScale(int cannonLevel) { return 1.0f / (1.0f + FireDelayStep * Above(cannonLevel)); }
inline float ChargeScale(int championLevel) { return 1.0f + ChargeStep * Above(championLevel); }
inline float MobSpeedScale(int mobLevel) { return 1.0f + MobSpeedStep * Above(mobLevel); }

// A shot takes the fire animation's wait before the unit leaves (PlayerController::LoadAgent) and then the
// cannon's delay, so a level's shorter delay gains less fire rate on a cannon that is quick already.
inline constexpr float FireAnimationSeconds = 0.3f;
// Fire rate gained going from `level` to the next, as a share, for a cannon whose delay at level 1 is
// `delay` seconds.
inline float FireRateGain(float delay, int level) {
    float now = FireAnimationSeconds + std::max(0.0f, delay) * FireDelayScale(level);
    float next = FireAnimationSeconds + std::max(0.0f, delay) * FireDelayScale(level + 1);
    return now / next - 1.0f;
}

}  // namespace fortfall::ItemLevels
