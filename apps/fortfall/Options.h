// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ScreenShape.h"

namespace fortfall::app {

// What ends a run early, besides --seconds, --levels and the player's quit.
enum class Until {
    Nothing,
    Outcome,  // 1 s after the win or fail panel has shown
    Home,     // 1 s after the home scene has loaded following a battle
};

struct Options {
    bool headless = false;
    bool audioDevice = false;  // headless: play through the sound device all the same, in step with game time
    bool dev = false;  // the development aids: the home screen's way to the test menu
    bool help = false;
    bool checkScenes = false;
    int scene = 0;
    bool sceneGiven = false;
    std::string prefsPath;
    uint64_t seed = 1;
    int fps = 60;
    double seconds = -1.0;  // game seconds at most; negative: no limit
    Until until = Until::Nothing;
    bool autoplay = false;
    bool autoplayMultiplier = false;  // the bot claims the win panel's multiplied reward
    bool autoplayShop = false;        // the bot buys the cheapest item it can afford at home
    bool autoplayFill = false;        // the bot spends diamonds on the home castle whenever the panel is open
    std::string inputFile;
    std::string recordFile;  // every event and frame length of the run, as an --input script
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
    // Edges of the window that a notch or a system bar covers, in window pixels (a phone's safe area).
    ff::SafeInsets safeInsets;
    // Every frame's layout is checked; problems, and the rectangles of the frames that showed them first
    // and of layoutFrames, go to this JSON file.
    std::string layoutReportFile;
    std::vector<int> layoutFrames;
};

// Parses argv; on a bad flag returns nothing and sets `error` to one clear line.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace fortfall::app
