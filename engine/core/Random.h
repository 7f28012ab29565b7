// The run's one seeded random generator, so a seed replays a run exactly.
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/Math.h"

namespace ff {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform in [min, max] for floats.
    static float Range(float min, float max);
    // Uniform in [min, max) for ints; min when max <= min.
    static int Range(int min, int max);
    static float Value();  // [0, 1]
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
    static std::mt19937_64& Generator();
};

}  // namespace ff
