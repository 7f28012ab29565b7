// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fortfall::app {

struct Options {
    bool headless = false;
    bool help = false;
    bool checkScenes = false;
    int scene = 0;
    bool sceneGiven = false;
    std::string prefsPath;
    uint64_t seed = 1;
    int fps = 60;
    double seconds = -1.0;  // game seconds at most; negative: no limit
    bool untilOutcome = false;
    bool autoplay = false;
    std::string inputFile;
    std::string reportFile;  // "-" for standard output
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    std::string screenshotFile;
    int frames = -1;  // screenshot after this many frames
    bool verbose = false;
    std::string assetDir;
    std::string statsFile;  // one line per finished level (soak runs)
    int levels = -1;        // stop once this many levels have finished
};

// Parses argv; on a bad flag returns nothing and sets `error` to one clear line.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace fortfall::app
