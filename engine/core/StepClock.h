// The simulation's clock: the game advances in fixed steps of 1/60 s, one Engine::Tick each, and a frame's
// real time is cut into whole steps, so what happens in the game does not depend on how fast frames come.
// Time short of a step waits for the next frame; a frame never holds more than kMaxSteps (0.1 s), so
// below 10 frames a second the game slows down rather than make each frame longer still by catching up.
// The app owns one for its loop (desktop and browser alike); tests may drive Engine::Tick themselves.
#pragma once

#include <cstdint>

namespace ff {

class StepClock {
public:
    static constexpr double kStepSeconds = 1.0 / 60.0;
    static constexpr int kMaxSteps = 6;
    // A frame within this of a whole number of steps counts as exactly that many: a display refreshing
    // at about 60 Hz, measured with a little jitter, gets one step every frame instead of an odd 0 or 2.
    static constexpr double kSnapSeconds = 0.0002;

    // Adds a frame of `seconds` (negative or not finite counts as 0) and returns the number of whole
    // steps it completes, 0 to kMaxSteps.
    int Take(double seconds);

    // Time waiting for the next step, in [0, kStepSeconds).
    double carried() const { return _carried; }
    // Steps run and time left out (frames slower than kMaxSteps allow) since the clock began.
    uint64_t steps() const { return _steps; }
    double droppedSeconds() const { return _dropped; }

private:
    double _carried = 0.0;
    uint64_t _steps = 0;
    double _dropped = 0.0;
};

}  // namespace ff
