#include "engine/prefs/OpenPreferenceStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace ff {
namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // Relative values are invalid for these variables and would put the file wherever the game was started.
    if (!value || value[0] != '/') return {};
    return value;
}

// Like `mkdir -p`, but only the folders made here get mode 0700 (exactly, whatever the umask); folders
// that already exist keep the modes their owner gave them.
bool CreateFolders(const std::filesystem::path& folder, std::string& whyNot) {
    std::filesystem::path sofar;
    for (const auto& part : folder) {
        sofar /= part;
        struct stat info {};
        if (::stat(sofar.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                whyNot = sofar.string() + " is not a folder";
                return false;
            }
            continue;
        }
        if (::mkdir(sofar.c_str(), 0700) != 0) {
            // Someone else made it in the meantime: theirs, so its mode stays as it is.
            if (errno == EEXIST && std::filesystem::is_directory(sofar)) continue;
            whyNot = "cannot create folder " + sofar.string() + " (" + std::strerror(errno) + ")";
            return false;
        }
        if (::chmod(sofar.c_str(), 0700) != 0) {
            whyNot = "cannot set the mode of folder " + sofar.string() + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    return true;
}

std::unique_ptr<PreferenceStore> FallBack(const std::string& reason) {
    Log::Error("prefs: " + reason + "; preferences are kept in memory for this session only");
    return std::make_unique<MemoryPreferenceStore>();
}

}  // namespace

std::string DefaultPreferencePath() {
    std::string dataHome = AbsoluteEnv("XDG_DATA_HOME");
    if (dataHome.empty()) {
        std::string home = AbsoluteEnv("HOME");
        if (home.empty()) return {};
        dataHome = home + "/.local/share";
    }
    return dataHome + "/fortfall/prefs.sqlite";
}

std::unique_ptr<PreferenceStore> OpenPreferenceStore(const std::string& pathOrEmpty) {
    std::string path = pathOrEmpty.empty() ? DefaultPreferencePath() : pathOrEmpty;
    if (path.empty()) {
        return FallBack("neither XDG_DATA_HOME nor HOME is set, so there is no place for the file");
    }

    std::string whyNot;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !CreateFolders(folder, whyNot)) {
        return FallBack("cannot use " + path + ": " + whyNot);
    }

    auto store = SqlitePreferenceStore::Open(path, whyNot);
    if (!store) return FallBack("cannot use " + path + ": " + whyNot);
    Log::Info("prefs: using " + path);
    return store;
}

}  // namespace ff
