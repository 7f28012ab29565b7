// The files a run writes for the player: --report, --record, --screenshot, --stats and --layout-report.
// Each is checked before the run starts, so a whole session is not played for nothing: none may be the
// save or a file SQLite keeps beside it (by any spelling, link or hard link), and one that exists must be
// a regular file (a FIFO would hang the game at its end, a device would swallow the file).
#pragma once

#include <string>

#include "Options.h"

namespace fortfall::app {

// One line naming the first output that cannot be used, or empty. `savePath` is the save the run
// plays on (--prefs, or the default place).
std::string OutputFilesProblem(const Options& options, const std::string& savePath);

// Where an output named on the command line is written: the player named it, so links are followed.
std::string OutputPath(const std::string& path);

}  // namespace fortfall::app
