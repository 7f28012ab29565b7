// The one switch that says whether the cannon may move and fire.
#pragma once

#include "engine/core/Fields.h"

namespace fortfall {
enum class GameState { IDLE = 0, PLAYING = 1 };
}
FF_ENUM(fortfall::GameState, {"IDLE", 0}, {"PLAYING", 1})

namespace fortfall {
// Build indices the code gives a role: 0 home, 1-3 the battle scenes of biomes 0-2, 5 a further scene.
inline constexpr int kHomeScene = 0;
inline constexpr int kExtraScene = 5;
}  // namespace fortfall
