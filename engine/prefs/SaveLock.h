// One running game per save: an advisory lock on one byte of the save file itself, far past anything
// SQLite locks, held for the life of the object. It belongs to the file, not to a name, so every
// spelling of the save (a symlink, "./", a hard link elsewhere) meets the same lock. The OS drops it when
// the process ends, however it ends, so a crashed game never locks its save for good. It is a lock of
// the open file description, so two stores in one process exclude each other just as two processes
// do, and it never touches the locks SQLite holds through its own descriptors.
#pragma once

#include <memory>
#include <string>

namespace ff {

class SaveLock {
public:
    enum class Outcome { Locked, HeldElsewhere, Failed };

    // Locks the save at `savePath` (spelled as it should appear in messages), which must exist. Without
    // the lock the result is null, `outcome` says whether another game holds it and `whyNot` says why.
    static std::unique_ptr<SaveLock> Acquire(const std::string& savePath, Outcome& outcome,
                                             std::string& whyNot);

    // Lets go of the lock. Closing a descriptor of the save drops the POSIX locks this process holds on
    // it, so it must outlive SQLite's connection (or come while SQLite holds none, as during opening).
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    explicit SaveLock(int fd) : _fd(fd) {}

    int _fd = -1;
};

}  // namespace ff
