#include "engine/prefs/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ff {
namespace {

// SQLite locks bytes from 1 GiB to 1 GiB + 512 of the file; this one is far from them.
constexpr off_t kLockByte = off_t{1} << 40;

// Whether the lock is taken; `held` says another open file description has it.
bool LockByte(int fd, bool& held) {
    held = false;
#if defined(F_OFD_SETLK) && !defined(__EMSCRIPTEN__)
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockByte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    held = errno == EAGAIN || errno == EACCES;
    return false;
#else
    // One page of the browser has the file to itself; elsewhere the whole-file lock of the descriptor.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    held = errno == EWOULDBLOCK;
    return false;
#endif
}

}  // namespace

std::unique_ptr<SaveLock> SaveLock::Acquire(const std::string& savePath, Outcome& outcome,
                                            std::string& whyNot) {
    outcome = Outcome::Failed;
    int fd = ::open(savePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // Every later write would fail too.
        if (errno == EACCES || errno == EROFS || errno == EPERM) {
            whyNot = "the file is read-only";
        } else {
            whyNot = "cannot open " + savePath + " to lock it (" + std::strerror(errno) + ")";
        }
        return nullptr;
    }
    bool held = false;
    if (!LockByte(fd, held)) {
        int lockError = errno;
        ::close(fd);
        if (held) {
            outcome = Outcome::HeldElsewhere;
            whyNot = "another running game has it open (the file is locked)";
        } else {
            whyNot = "cannot lock " + savePath + " (" + std::strerror(lockError) + ")";
        }
        return nullptr;
    }
    outcome = Outcome::Locked;
    return std::unique_ptr<SaveLock>(new SaveLock(fd));
}

SaveLock::~SaveLock() {
    ::close(_fd);
}

}  // namespace ff
