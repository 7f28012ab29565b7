#include "engine/prefs/SaveJournal.h"

namespace ff {

// A desktop disk: the write-ahead log lets a write land without waiting for the disk (no sync per
// write), and a killed game loses nothing it had written.
SaveJournal PlatformSaveJournal() {
    return SaveJournal{};
}

}  // namespace ff
