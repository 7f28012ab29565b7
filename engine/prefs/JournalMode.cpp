#include "engine/prefs/JournalMode.h"

namespace ff {

// A write is one append to the log and a sync (about 25 us); a killed game loses nothing acknowledged.
const JournalMode& PlatformJournalMode() {
    static const JournalMode mode{"wal", 0};
    return mode;
}

}  // namespace ff
