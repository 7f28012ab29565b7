// The files of one save: the SQLite file itself and the journals SQLite keeps beside it ("-wal", "-shm",
// "-journal"). A file the game writes for the player (a report, a recording, a screenshot) must never
// be one of them, however it is spelled: writing over the log or its index loses the session's
// progress or brings the game down.
#pragma once

#include <string>

namespace ff {

// Whether writing to `path` would write into the save at `savePath` or one of its journals: the same
// name once every link is followed (the last part of `path` too, as an open for writing would), or the
// same file on disk (a hard link).
bool WritesIntoSave(const std::string& savePath, const std::string& path);

}  // namespace ff
