#include "engine/prefs/SaveJournal.h"

namespace ff {

// A browser page: its files live in memory and reach IndexedDB only when the save is written back, each
// changed file copied whole (engine/platform/web/BrowserSave.h). A write-ahead log there is one more
// file that changes with every save; the rollback journal exists only inside a transaction, so between
// frames the database file alone holds the save, and small pages keep it to a few kilobytes. Syncing a
// file in memory costs nothing, so every transaction may as well be synced.
SaveJournal PlatformSaveJournal() {
    SaveJournal journal;
    journal.mode = "delete";
    journal.synchronous = "FULL";
    journal.checkpointAfterQuietFrames = 0;
    journal.newFilePageSize = 1024;
    return journal;
}

}  // namespace ff
