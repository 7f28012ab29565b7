/*
 * Hands the save's folder, file names and write-back requests to two C-linkage functions,
 * flattening C++ types on the way.
 */
#include "engine/platform/web/BrowserSave.h"

extern "C" {
void ff_web_save_watch(const char* folder, const char* names);
int ff_web_save_sync_if_changed(int now);
}

namespace ff {

void WatchBrowserSave(const std::string& folder, const std::vector<std::string>& names) {
    std::string list;
    // Each name ends in a newline, the last too: a, b becomes "a\nb\n".
    for (const std::string& name : names) list += name + "\n";
    ff_web_save_watch(folder.c_str(), list.c_str());
}

bool SyncBrowserSaveIfChanged(bool now) { return ff_web_save_sync_if_changed(now ? 1 : 0) != 0; }

}  // namespace ff
