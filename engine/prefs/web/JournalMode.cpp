#include "engine/prefs/JournalMode.h"

namespace ff {

// The page's files live in memory and reach IndexedDB only when the folder is written back, each changed
// file copied whole. A write-ahead log there is a megabyte file that changes with every save; the
// rollback journal exists only inside a transaction, so between frames the database file alone holds
// the save, and small pages keep that file to a few kilobytes.
const JournalMode& PlatformJournalMode() {
    static const JournalMode mode{"delete", 1024};
    return mode;
}

}  // namespace ff
