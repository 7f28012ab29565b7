// How the preference file keeps its journal, chosen per platform: on a disk, SQLite's write-ahead log;
// in a browser page, whose file system is copied to IndexedDB file by file, the rollback journal.
#pragma once

namespace ff {

struct JournalMode {
    // The value of `PRAGMA journal_mode` the store asks for, as SQLite answers it ("wal", "delete").
    const char* name;
    // Page size of a file the store creates (0: SQLite's default). It has no effect on an existing file.
    int newFilePageSize;
};

const JournalMode& PlatformJournalMode();

}  // namespace ff
