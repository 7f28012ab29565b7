/*
 * Forwards to two functions with C linkage and turns the int answer of the second into a bool.
 */
#include "engine/platform/web/BrowserSave.h"

extern "C" {
void ff_web_save_watch(const char* folder);
int ff_web_save_sync_if_changed();
}

namespace ff {

void WatchBrowserSave(const std::string& folder) { ff_web_save_watch(folder.c_str()); }

bool SyncBrowserSaveIfChanged() { return ff_web_save_sync_if_changed() != 0; }

}  // namespace ff
