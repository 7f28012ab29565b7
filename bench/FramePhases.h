// Where a frame's time goes, by phase of the frame loop: the engine's own phase timing, read per frame.
#pragma once

#include <chrono>
#include <cstddef>

#include "engine/core/Engine.h"

namespace fortfall::bench {

class FramePhases {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPhases = ff::kFramePhaseCount;
    static const char* Name(int phase) { return ff::FramePhaseName(static_cast<ff::FramePhase>(phase)); }

    // Starts counting (after the battle is built, so building it is not in the figures).
    void Attach() { ff::Engine::Get().SetPhaseTiming(true); }
    void Detach() { ff::Engine::Get().SetPhaseTiming(false); }

    double MsPerFrame(int phase) const {
        const ff::PhaseTimes& t = ff::Engine::Get().phaseTimes();
        return t.frames ? t.seconds[static_cast<size_t>(phase)] * 1000.0 / static_cast<double>(t.frames)
                        : 0.0;
    }
};

}  // namespace fortfall::bench
