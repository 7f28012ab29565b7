// The game in a browser page: the canvas as its window, one frame per animation frame.
#pragma once

namespace fortfall::app {

// Starts the game in the page and hands the loop to the browser; returns only when the game cannot
// start (the exit status), as the page's main loop keeps it running afterwards.
int RunInBrowser(int argc, char** argv);

}  // namespace fortfall::app
