// Opens the game's preference file, or falls back to memory (with one error line) when it cannot be used,
// so the game always has a store to play with.
#pragma once

#include <memory>
#include <string>

#include "engine/prefs/PreferenceStore.h"

namespace ff {

// $XDG_DATA_HOME/fortfall/prefs.sqlite, else $HOME/.local/share/fortfall/prefs.sqlite; empty when
// neither variable holds an absolute path.
std::string DefaultPreferencePath();

// An empty path means DefaultPreferencePath(). Missing folders on the way are created, mode 0700. A file
// that cannot be used is left untouched and the result is an in-memory store.
std::unique_ptr<PreferenceStore> OpenPreferenceStore(const std::string& pathOrEmpty);

}  // namespace ff
