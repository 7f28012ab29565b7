// Where the game's data is: the scenes, and the font shipped beside them in an installed game.
#pragma once

#include <string>
#include <vector>

namespace fortfall::app {

// The folders a run without --assets tries, in order: the installed folder beside the program
// (<program's folder>/../share/fortfall), then the folder it was built from, unless this is a packaged
// build (a package must never read a build machine's source tree).
std::vector<std::string> AssetDirCandidates();

// The first candidate holding scenes/scenes.json; empty when none does, with `error` naming where it looked.
std::string FindAssetDir(const std::vector<std::string>& candidates, std::string& error);

// The font the renderer draws text with: the one in the asset folder when it ships one, else the system's.
std::string FontPath(const std::string& assetDir);

}  // namespace fortfall::app
