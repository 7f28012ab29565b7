// The save in a browser: the folder the preference file lives in is on the browser's IndexedDB
// (emscripten's IDBFS, mounted and read in by the page before the game starts). Files written there
// reach IndexedDB only when the folder is written back, each changed file copied whole, so only the
// save's own files go: the frame loop asks for that after every frame (at most once in two seconds)
// and the page does it when it is hidden or left.
#pragma once

#include <string>
#include <vector>

namespace ff {

// Starts watching `folder` (the mounted save folder), whose files `names` are the save; writes them back
// when the page is hidden or left. Other files there stay in the page's memory only.
void WatchBrowserSave(const std::string& folder, const std::vector<std::string>& names);
// Writes the save back to IndexedDB if one of its files changed since the last write-back; true when
// one was started. Unless `now`, at most one write-back starts in two seconds: a change made sooner
// after one goes when the two seconds are over. Cheap when nothing changed (a few file stats).
bool SyncBrowserSaveIfChanged(bool now = false);

}  // namespace ff
