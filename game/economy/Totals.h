// Adding to the player's totals and a battle's counters: they stop at the limits of their type rather than
// wrap, so a total at its limit stays there through a win and a corrupted save cannot turn it negative.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

namespace fortfall::Totals {

inline int Add(int total, int amount) {
    long long sum = static_cast<long long>(total) + amount;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

inline float Add(float total, double amount) {
    double sum = static_cast<double>(total) + amount;
    if (!std::isfinite(sum)) return std::isnan(sum) ? total : (sum > 0 ? FLT_MAX : -FLT_MAX);
    if (sum > FLT_MAX) return FLT_MAX;
    if (sum < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(sum);
}

}  // namespace fortfall::Totals
