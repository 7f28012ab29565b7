// The game in a window: SDL2 window with OpenGL, mouse and touch as the finger, sound out.
#pragma once

#include <string>

#include "Options.h"

namespace fortfall::app {

// Runs the game in a window; returns the process exit status.
int RunWindowed(const Options& options);
// Draws the current scene offscreen (a hidden window) and writes it as a PNG: screenshots of headless runs.
bool HeadlessScreenshot(const Options& options, const std::string& path, std::string& error);

}  // namespace fortfall::app
