// One running game per save: an advisory lock on a lock file beside the save (`<save>.lock`), held
// for the life of the object. The OS drops it when the process ends, however it ends, so a crashed
// game never locks its save for good. The lock is per open, so two stores in one process exclude
// each other just as two processes do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ff {

class SaveLock {
public:
    enum class Outcome { Locked, HeldElsewhere, Failed };

    // Locks the save at `savePath` (spelled as it should appear in messages). Without the lock the
    // result is null, `outcome` says whether another game holds it and `whyNot` says why in words.
    static std::unique_ptr<SaveLock> Acquire(const std::string& savePath, Outcome& outcome, std::string& whyNot);

    // Removes the lock file, then lets go of the lock.
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    const std::string& LockPath() const { return _lockPath; }

private:
    SaveLock(std::string lockPath, int fd) : _lockPath(std::move(lockPath)), _fd(fd) {}

    std::string _lockPath;
    int _fd = -1;
};

}  // namespace ff
