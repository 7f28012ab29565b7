// Frame time as gameplay reads it. Scaled values follow timeScale; unscaled ones do not. A frame is one
// step of the simulation (see StepClock). While the game is paused (Engine::HoldPause) deltaTime is 0 and
// the scaled clock stands still; unscaled time goes on, as it does for sound and the platform's services.
#pragma once

#include <cstdint>

namespace ff {

struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double pausedTime = 0.0;  // unscaled time spent paused (Engine::HoldPause), included in unscaledTime
    double levelLoadTime = 0.0;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    double fixedAccumulator = 0.0;
};

class Time {
public:
    static float deltaTime() { return S().deltaTime; }
    static float unscaledDeltaTime() { return S().unscaledDeltaTime; }
    static double time() { return S().time; }
    static double unscaledTime() { return S().unscaledTime; }
    // Unscaled time the game has run, pauses left out: what realtime waits count.
    static double playingTime() { return S().unscaledTime - S().pausedTime; }
    static float timeSinceLevelLoad() { return static_cast<float>(S().time - S().levelLoadTime); }
    static float timeScale() { return S().timeScale; }
    static void SetTimeScale(float scale) { S().timeScale = scale < 0.0f ? 0.0f : scale; }
    static float fixedDeltaTime() { return S().fixedDeltaTime; }
    static void SetFixedDeltaTime(float dt) { S().fixedDeltaTime = dt > 0.0001f ? dt : 0.0001f; }
    static uint64_t frameCount() { return S().frameCount; }

    static TimeState& S();
};

}  // namespace ff
