// Fortfall: the app. Wires a window (or the headless backend) to the engine and runs the game.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AssetDir.h"
#include "GameLoop.h"
#include "HeadlessHost.h"
#include "Options.h"
#include "WindowHost.h"
#include "engine/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "web/WebHost.h"
#endif

namespace {

void OnStopSignal(int) { fortfall::app::RequestStop(); }

// Whether two paths name one file: the same path once made absolute and normal, or the same file on disk.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) && !ec) return true;
    return std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fortfall::app;
#ifdef __EMSCRIPTEN__
    // First, before anything with a destructor is on this frame: the browser's loop takes over from here.
    return RunInBrowser(argc, argv);
#endif
    std::string error;
    auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "error: %s\n", ff::Log::Printable(error).c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options->assetDir.empty()) {
        options->assetDir = FindAssetDir(AssetDirCandidates(), error);
        if (options->assetDir.empty()) {
            std::fprintf(stderr, "error: %s\n", ff::Log::Printable(error).c_str());
            return 2;
        }
    }
    if (!options->reportFile.empty() && options->reportFile != "-" && !options->prefsPath.empty() &&
        SameFile(options->reportFile, options->prefsPath)) {
        std::fprintf(stderr, "error: --report names the save given with --prefs; the report would replace it\n");
        return 2;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (options->checkScenes) return CheckScenes(*options);
    if (options->headless) {
        HeadlessHost host(*options);
        return RunGame(*options, host);
    }
    // SDL would otherwise pick a driver that draws nowhere and the game would run unseen for ever.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "error: no display to open a window on; run with --headless (make play runs the headless demo)\n");
        return 6;
    }
    return RunWindowed(*options);
}
