#include "engine/prefs/SaveFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace ff {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Where an open of `path` lands: every link followed, a name that does not exist yet placed in its
// resolved folder. SQLite names its journals after the save's resolved path in the same way.
fs::path WhereItLands(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) return fs::absolute(path, error).lexically_normal();
    // A dangling link is where the file will be created.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(resolved, error)); ++hops) {
        fs::path target = fs::read_symlink(resolved, error);
        if (error) break;
        resolved =
            fs::weakly_canonical(target.is_absolute() ? target : resolved.parent_path() / target, error);
        if (error) break;
    }
    return resolved;
}

}  // namespace

bool WritesIntoSave(const std::string& savePath, const std::string& path) {
    if (savePath.empty() || path.empty()) return false;
    const fs::path target = WhereItLands(path);
    const std::string save = WhereItLands(savePath).string();
    struct stat written {};
    const bool exists = ::stat(target.c_str(), &written) == 0;
    for (const char* suffix : kJournalSuffixes) {
        const std::string file = save + suffix;
        if (target == fs::path(file)) return true;
        struct stat info {};
        if (exists && ::stat(file.c_str(), &info) == 0 && info.st_dev == written.st_dev &&
            info.st_ino == written.st_ino) {
            return true;
        }
    }
    return false;
}

}  // namespace ff
