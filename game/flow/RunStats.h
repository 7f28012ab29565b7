// Counts over a whole run, across scenes, for the headless report and the benchmarks.
#pragma once

namespace fortfall {

struct RunStats {
    inline static int agentsFired = 0;
    inline static int peakAgents = 0;
    inline static int fortsFallen = 0;
    inline static int castlePartsCaptured = 0;
    static void Reset() { agentsFired = peakAgents = fortsFallen = castlePartsCaptured = 0; }
    static void NoteAlive(int alive) {
        if (alive > peakAgents) peakAgents = alive;
    }
};

}  // namespace fortfall
