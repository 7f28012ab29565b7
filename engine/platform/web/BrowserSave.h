// The save in a browser: the folder the preference file lives in is on the browser's IndexedDB
// (emscripten's IDBFS, mounted and read in by the page before the game starts). Files written there
// reach IndexedDB only when the folder is synced back, so the frame loop asks for that after every
// frame and the page does it when it is hidden or left.
#pragma once

#include <string>

namespace ff {

// Starts watching `folder` (the mounted save folder) and syncs it when the page is hidden or left.
void WatchBrowserSave(const std::string& folder);
// Writes the folder back to IndexedDB if a file in it changed since the last write-back; true when one
// was started. Cheap when nothing changed (a few file stats).
bool SyncBrowserSaveIfChanged();

}  // namespace ff
