// What a battle scene's level data must hold for every level to be playable to its end: checked by
// `fortfall --check-scenes` after the scene has loaded, so a scene that passes never leaves the player on a
// stage that cannot be cleared. One line per problem, each naming the level, stage and fort.
#pragma once

#include <string>
#include <vector>

namespace fortfall {

class StageManager;
class PlayerController;

// More enemies per wave than this from one fort floods any device.
inline constexpr int kMaxEnemiesPerWave = 100;

// The levels: their records, stages and forts, and that every fort and every place the cannon stops
// stands over a walkable surface of its level (the units walk there on the navigation mesh).
std::vector<std::string> CheckBattle(const StageManager& stages);
// The cannon: at least one model to fire and one unit to fire.
std::vector<std::string> CheckCannon(const PlayerController& player);

}  // namespace fortfall
