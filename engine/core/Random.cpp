/*
 * Each draw here comes from one shared 64-bit Mersenne Twister with a fixed default seed, so
 * results depend on the order of calls.
 */
#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/Time.h"

namespace ff {

TimeState& Time::S() {
    static TimeState state;
    return state;
}

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 gen(12345);
    return gen;
}

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

float Random::Value() {
    return static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(Generator()));
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

Vec3 Random::InsideUnitSphere() {
    // Points outside the sphere are redrawn, so a call uses a varying number of draws.
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace ff
