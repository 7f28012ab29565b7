// The JSON report of a run: what happened, what was bought and paid, what was heard and felt, what the
// store holds at exit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/flow/RunStats.h"

namespace fortfall::app {

struct RunReport {
    int scene = -1;
    long long frames = 0;
    double gameSeconds = 0;
    double wallSeconds = 0;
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
    std::map<std::string, int> cannonShots;  // per cannon model object name
    std::map<std::string, int> sounds;
    std::map<std::string, int> haptics;
    struct Adverts {
        int shown = 0;     // full-screen adverts opened
        int failed = 0;    // loads and shows that failed
        int rewarded = 0;  // rewards paid
        int banners = 0;   // banner adverts loaded
    } adverts;
    std::vector<std::string> log;
    std::vector<ff::PrefEntry> prefs;
};

// Writes the report to `path` ("-" for standard output); false with `error` set when it cannot.
bool WriteReport(const RunReport& report, const std::string& path, std::string& error);

}  // namespace fortfall::app
