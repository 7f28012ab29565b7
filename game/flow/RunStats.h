// Counts over a whole run, across scenes, for the headless report and the benchmarks.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fortfall {

struct RunStats {
    inline static int agentsFired = 0;
    // Agents the multiplier gates added.
    inline static int clonesMade = 0;
    inline static int peakAgents = 0;
    inline static int fortsFallen = 0;
    inline static int castlePartsCaptured = 0;

    // Every shop purchase: the item's object name, the level it reached and the coins it cost.
    struct Purchase {
        std::string item;
        int level = 0;
        float price = 0.0f;
    };
    // Every multiplied reward taken on a win panel: the factor and the coins it added to the total.
    struct Multiplier {
        int factor = 1;
        long long coinsAdded = 0;
    };
    // Every won level's banking: the battle's coins and diamonds added to the totals.
    struct Banking {
        int coins = 0;
        int diamonds = 0;
    };
    inline static std::vector<Purchase> purchases;
    inline static std::vector<Multiplier> multipliers;
    inline static std::vector<Banking> wins;
    // Shots fired per cannon model (its object name): which cannon a battle really used.
    inline static std::map<std::string, int> cannonShots;

    static void Reset() {
        agentsFired = clonesMade = peakAgents = fortsFallen = castlePartsCaptured = 0;
        purchases.clear();
        multipliers.clear();
        wins.clear();
        cannonShots.clear();
    }
    static void NoteAlive(int alive) {
        if (alive > peakAgents) peakAgents = alive;
    }
};

}  // namespace fortfall
