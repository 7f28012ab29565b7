#include "AssetDir.h"

#include <filesystem>
#include <system_error>

#include "engine/render/Renderer.h"

#ifndef FORTFALL_ASSET_DIR
#define FORTFALL_ASSET_DIR "assets"
#endif
// The data folder relative to the program's folder once installed (GNU layout: bin/ and share/fortfall/).
#ifndef FORTFALL_INSTALLED_ASSET_DIR
#define FORTFALL_INSTALLED_ASSET_DIR "../share/fortfall"
#endif

namespace fortfall::app {

namespace fs = std::filesystem;

namespace {

// The running program's own file, links resolved, so a link on the PATH still finds the installed data.
fs::path ProgramFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path();
}

}  // namespace

std::vector<std::string> AssetDirCandidates() {
    std::vector<std::string> candidates;
    if (fs::path folder = ProgramFolder(); !folder.empty()) {
        candidates.push_back((folder / FORTFALL_INSTALLED_ASSET_DIR).lexically_normal().string());
    }
#ifndef FORTFALL_PACKAGED
    candidates.emplace_back(FORTFALL_ASSET_DIR);
#endif
    return candidates;
}

std::string FindAssetDir(const std::vector<std::string>& candidates, std::string& error) {
    for (const std::string& dir : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(dir) / "scenes" / "scenes.json", ec)) return dir;
    }
    std::string where;
    for (const std::string& dir : candidates) where += (where.empty() ? "" : ", ") + dir;
    error = "no game data found (no scenes/scenes.json in " + (where.empty() ? std::string("any folder") : where) +
            "); give the folder with --assets DIR";
    return {};
}

std::string FontPath(const std::string& assetDir) {
    fs::path shipped = fs::path(assetDir) / "fonts" / fs::path(ff::kDefaultFontPath).filename();
    std::error_code ec;
    if (fs::is_regular_file(shipped, ec)) return shipped.string();
    return ff::kDefaultFontPath;
}

}  // namespace fortfall::app
