// The game in a window: SDL2 window with OpenGL, mouse and touch as the finger, sound out.
#pragma once

#include "Options.h"

namespace fortfall::app {

// Runs the game in a window; returns the process exit status.
int RunWindowed(const Options& options);

}  // namespace fortfall::app
