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
#include "OutputFiles.h"
#include "WindowHost.h"
#include "engine/core/Log.h"
#include "engine/prefs/OpenPreferenceStore.h"
#ifdef __EMSCRIPTEN__
#include "web/WebHost.h"
#endif

namespace {

void OnStopSignal(int) { fortfall::app::RequestStop(); }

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
    const std::string savePath = options->prefsPath.empty() ? ff::DefaultPreferencePath() : options->prefsPath;
    if (std::string problem = OutputFilesProblem(*options, savePath); !problem.empty()) {
        std::fprintf(stderr, "error: %s\n", problem.c_str());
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
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "error: no display to open a window on; run with --headless (make play runs the headless demo)\n");
        return 6;
    }
    return RunWindowed(*options);
}
