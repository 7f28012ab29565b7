// The live input of the running game: the backend feeds it each frame, engine systems and gameplay read it.
#pragma once

#include "engine/input/Input.h"

namespace ff {

InputState& GlobalInput();

}  // namespace ff
