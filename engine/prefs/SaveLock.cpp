#include "engine/prefs/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ff {
namespace {

// A lock file removed by its owner between our open and our lock is retried; more than a few
// such races in a row means something else is deleting it.
constexpr int kAttempts = 8;

}  // namespace

std::unique_ptr<SaveLock> SaveLock::Acquire(const std::string& savePath, Outcome& outcome, std::string& whyNot) {
    outcome = Outcome::Failed;
    // Two spellings of one save (a symlink, "./", "..") must meet at one lock file.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(savePath, error);
    if (error) {
        whyNot = "cannot resolve " + savePath + " (" + error.message() + ")";
        return nullptr;
    }
    const std::string lockPath = resolved.string() + ".lock";

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            whyNot = "cannot open the lock file " + lockPath + " (" + std::strerror(errno) + ")";
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int lockError = errno;
            ::close(fd);
            if (lockError == EWOULDBLOCK) {
                outcome = Outcome::HeldElsewhere;
                whyNot = "another running game has it open (" + lockPath + " is locked)";
            } else {
                whyNot = "cannot lock " + lockPath + " (" + std::strerror(lockError) + ")";
            }
            return nullptr;
        }
        // The owner before us removes the file before it lets go; a lock on a removed file locks nothing.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            outcome = Outcome::Locked;
            return std::unique_ptr<SaveLock>(new SaveLock(lockPath, fd));
        }
        ::close(fd);
    }
    whyNot = "cannot lock " + lockPath + " (it keeps being removed)";
    return nullptr;
}

SaveLock::~SaveLock() {
    ::unlink(_lockPath.c_str());
    ::close(_fd);
}

}  // namespace ff
