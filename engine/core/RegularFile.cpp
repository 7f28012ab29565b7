/*
 * Opens, reads and writes files by path while accepting only regular ones. Reading, writing and
 * opening for append share one open helper, which returns a checked descriptor, or -1 with the
 * reason in words. Resolving links is a separate step to run beforehand, because the open itself
 * refuses a link in the last part of the name.
 */
#include "engine/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ff {
namespace {

namespace fs = std::filesystem;

// Why an open file is not one we use, or empty.
std::string KindProblem(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    return {};
}

std::string OpenProblem(int error) {
    // O_NOFOLLOW on a link: the caller resolves links it accepts, so one standing here was put in meanwhile.
    if (error == ELOOP) return "it is a symbolic link";
    // O_NONBLOCK on a FIFO with no reader.
    if (error == ENXIO) return "it is not a regular file";
    if (error == EISDIR) return "it is a folder";
    return std::strerror(error);
}

// Opens without blocking, then checks the kind on what was opened; -1 with `whyNot`.
int OpenRegular(const std::string& path, int flags, std::string& whyNot, bool& missing) {
    missing = false;
    // c_str() ends at the first NUL, so without this test a name holding one would open a
    // different, shorter name.
    if (path.find('\0') != std::string::npos) {
        whyNot = "the file name holds a NUL character";
        return -1;
    }
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Only ENOENT counts as missing; any other failure is a refusal. Both lines read errno
        // before another call can change it.
        missing = errno == ENOENT;
        whyNot = OpenProblem(errno);
        return -1;
    }
    if (std::string problem = KindProblem(fd); !problem.empty()) {
        ::close(fd);
        whyNot = problem;
        return -1;
    }
    // Regular files never block; clearing the flag keeps writes whole.
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// A write may take fewer bytes than asked, so the view shrinks by what was taken until it is
// empty. After a failure the bytes already written stay in the file.
bool WriteAll(int fd, std::string_view bytes, std::string& whyNot) {
    while (!bytes.empty()) {
        ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            whyNot = wrote < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Compares whole path components, so /a/bc is not inside /a/b, which a text prefix test would
// accept. A folder counts as inside itself.
bool Inside(const fs::path& path, const fs::path& folder) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}

}  // namespace

// Uses the larger unit only when it divides evenly, so nothing is rounded: 2048 gives "2 KB", but
// 1536 gives "1536 bytes".
std::string SizeInWords(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

// A refusal before the read loop leaves `text` as it was, while one inside the loop leaves the
// part read so far, so use `text` only when the result is Read.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text,
                         std::string& whyNot) {
    bool missing = false;
    int fd = OpenRegular(path, O_RDONLY, whyNot, missing);
    if (fd < 0) return missing ? FileRead::Missing : FileRead::Refused;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) whyNot = std::strerror(errno);
    if (ok && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        whyNot = "it is larger than " + SizeInWords(maxBytes);
        ok = false;
    }
    if (ok) {
        // The file may grow while it is read: never read more than the limit allows, whatever fstat said.
        text.clear();
        char buffer[1 << 16];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                whyNot = std::strerror(errno);
                ok = false;
                break;
            }
            if (got == 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            if (text.size() > maxBytes) {
                whyNot = "it is larger than " + SizeInWords(maxBytes);
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    return ok ? FileRead::Read : FileRead::Refused;
}

bool WriteRegularFile(const std::string& path, std::string_view bytes, bool append, std::string& whyNot) {
    bool missing = false;
    int fd = OpenRegular(path, O_WRONLY | O_CREAT | (append ? O_APPEND : 0), whyNot, missing);
    if (fd < 0) return false;
    // Truncation waits until the open file's kind is known, which is why O_TRUNC is not among the
    // open flags.
    bool ok = append || ::ftruncate(fd, 0) == 0;
    if (!ok) whyNot = std::strerror(errno);
    ok = ok && WriteAll(fd, bytes, whyNot);
    // close can report a write error that came late, so it decides the result too, but it does not
    // replace an earlier reason.
    if (::close(fd) != 0 && ok) {
        whyNot = std::strerror(errno);
        ok = false;
    }
    return ok;
}

int OpenRegularFileToAppend(const std::string& path, std::string& whyNot) {
    bool missing = false;
    return OpenRegular(path, O_WRONLY | O_CREAT | O_APPEND, whyNot, missing);
}

bool ResolveInOwnFolder(const std::string& path, std::string& resolved, std::string& whyNot) {
    std::error_code error;
    fs::path file(path);
    // A bare file name has an empty parent path, so "." stands in for it.
    fs::path folder = fs::canonical(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
    if (error) {
        whyNot = "its folder cannot be used (" + error.message() + ")";
        return false;
    }
    fs::path here = folder / file.filename();
    if (!fs::is_symlink(fs::symlink_status(here, error))) {
        resolved = here.string();
        return true;
    }
    fs::path target = fs::weakly_canonical(here, error);
    // The folder itself is refused by its own test, since Inside accepts equal paths.
    if (error || target == folder || !Inside(target, folder)) {
        whyNot = "it is a symbolic link that leads out of " + folder.string();
        return false;
    }
    resolved = target.string();
    return true;
}

}  // namespace ff
