// The JSON report of a run: what happened, what was bought and paid, what was heard and felt, what the
// store holds at exit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/RunStats.h"

namespace fortfall::app {

// The wall time of every frame of a run, kept as counts in 10 us steps up to 200 ms (a run of any length
// holds the same 80 KB; the worst frame is kept exactly). Frames that load a scene, and each scene's first
// frame (every object's Start, under the loading screen), are kept apart: they are the load, not play.
class FrameTimes {
public:
    void Add(double ms, bool loading, long long frame, double gameSeconds);

    struct Frame {
        double ms = 0;
        long long number = 0;  // in the run, from 1
        double at = 0;         // game seconds at its end
    };
    static constexpr size_t kSlowest = 5;
    struct Summary {
        long long frames = 0;         // frames of play counted below
        long long loadingFrames = 0;  // frames left out as loading
        double median = 0, p90 = 0, p99 = 0, worst = 0;  // ms, frames of play
        long long worstFrame = 0;     // the worst frame's number in the run, from 1
        double worstAt = 0;           // game seconds at its end
        std::vector<Frame> slowest;   // the slowest frames of play, slowest first
        double worstLoading = 0;      // ms, the slowest loading frame
    };
    Summary Summarise() const;

private:
    static constexpr double kStepMs = 0.01;
    static constexpr int kSteps = 20000;
    double Percentile(double p) const;

    std::vector<std::uint32_t> _counts = std::vector<std::uint32_t>(kSteps, 0);
    Summary _s;
};

struct RunReport {
    int scene = -1;
    long long frames = 0;
    long long steps = 0;        // simulation steps (StepClock): frames times steps per frame
    double gameSeconds = 0;
    double pausedSeconds = 0;   // of gameSeconds, under a full-screen advert (the game stood still)
    double droppedSeconds = 0;  // real time left out by frames slower than the clock takes whole
    double wallSeconds = 0;
    double crowdSeconds = 0;  // wall time inside the path agents' crowd update
    FrameTimes::Summary frameWallMs;
    double startupMs = 0;  // from main() to the end of the first frame
    std::string outcome = "none";
    int coins = 0;
    int diamonds = 0;
    double totalCoins = 0;
    int totalDiamonds = 0;
    int agentsFired = 0;
    int peakAgents = 0;
    int fortsFallen = 0;
    int castlePartsCaptured = 0;
    std::vector<RunStats::Purchase> shop;
    std::vector<RunStats::Multiplier> multipliers;
    std::vector<RunStats::Banking> wins;
    std::map<std::string, int> cannonShots;  // per cannon model object name
    std::map<std::string, int> sounds;
    std::map<std::string, int> haptics;
    struct Adverts {
        int shown = 0;     // full-screen adverts opened
        int failed = 0;    // loads and shows that failed
        int rewarded = 0;  // rewards paid
        int banners = 0;   // banner adverts loaded
        std::vector<double> shownAt;  // game seconds at each full-screen advert shown
    } adverts;
    std::vector<std::string> log;
    std::vector<ff::PrefEntry> prefs;
};

// Writes the report to `path` ("-" for standard output); false with `error` set when it cannot.
bool WriteReport(const RunReport& report, const std::string& path, std::string& error);

}  // namespace fortfall::app
