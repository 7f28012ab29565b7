// How the save file keeps its journal on this platform: the one place that chooses SQLite's journal
// mode, how often the file is synced and when the write-ahead log is folded back into the file. The
// store applies it when it opens the file; a platform with other needs (a browser's file system, which
// copies every changed file whole) gives its own values here and nowhere else.
#pragma once

namespace ff {

struct SaveJournal {
    const char* mode = "wal";            // PRAGMA journal_mode
    const char* synchronous = "NORMAL";  // PRAGMA synchronous
    // WAL only: the log is checkpointed into the file and cut to nothing after each batch of writes (a
    // run of writes ended by this many frames without one), and at once when it holds this many pages,
    // so it never holds more than a burst of writes and never fills a disk by growing. Zero frames: no
    // checkpoints of the store's own (SQLite's automatic ones only).
    int checkpointAfterQuietFrames = 15;
    int checkpointAtLogPages = 32;
    // What a log or journal left behind (a killed game, a checkpoint a reader held up) is cut back to.
    int sizeLimitBytes = 64 * 1024;
};

SaveJournal PlatformSaveJournal();

}  // namespace ff
