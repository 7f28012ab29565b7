// Fortfall: the app. Wires a window (or the headless backend) to the engine and runs the game.
#include <cstdio>

#include "GameLoop.h"
#include "HeadlessHost.h"
#include "Options.h"
#include "WindowHost.h"

#ifndef FORTFALL_ASSET_DIR
#define FORTFALL_ASSET_DIR "assets"
#endif

int main(int argc, char** argv) {
    using namespace fortfall::app;
    std::string error;
    auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options->assetDir.empty()) options->assetDir = FORTFALL_ASSET_DIR;
    if (options->checkScenes) return CheckScenes(*options);
    if (options->headless) {
        HeadlessHost host(*options);
        return RunGame(*options, host);
    }
    return RunWindowed(*options);
}
