#include "engine/core/Random.h"

#include <cmath>
#include <cstdint>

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

// The standard's distributions are each library's own algorithm (libstdc++ and libc++ draw different
// numbers from the same generator), so the two the game uses are written out here, as libstdc++ computes
// them for a 64-bit generator: the desktop keeps its numbers and the browser build draws the same ones.

// generate_canonical<double, 53>: one draw over 2^64, kept below 1.
float Random::Value() {
    double value = static_cast<double>(Generator()()) / 18446744073709551616.0;
    if (value >= 1.0) value = std::nextafter(1.0, 0.0);
    return static_cast<float>(value);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * Value();
}

// uniform_int_distribution over [min, max - 1]: Lemire's multiply-and-reject on 64-bit draws.
int Random::Range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    __extension__ using Wide = unsigned __int128;
    Wide product = static_cast<Wide>(Generator()()) * range;
    std::uint64_t low = static_cast<std::uint64_t>(product);
    if (low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            product = static_cast<Wide>(Generator()()) * range;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product >> 64));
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
