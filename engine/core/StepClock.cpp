#include "engine/core/StepClock.h"

#include <cmath>

namespace ff {

int StepClock::Take(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    const double whole = std::round(seconds / kStepSeconds);
    if (whole >= 1.0 && std::fabs(seconds - whole * kStepSeconds) <= kSnapSeconds)
        seconds = whole * kStepSeconds;
    _carried += seconds;
    // A frame of exactly n steps leaves nothing over; rounding in the sums must not turn it into n - 1.
    double due = std::floor((_carried + 1e-9) / kStepSeconds);
    if (due > kMaxSteps) {
        _dropped += (due - kMaxSteps) * kStepSeconds;
        _carried -= (due - kMaxSteps) * kStepSeconds;
        due = kMaxSteps;
    }
    _carried -= due * kStepSeconds;
    if (_carried < 0.0) _carried = 0.0;
    const int n = static_cast<int>(due);
    _steps += static_cast<uint64_t>(n);
    return n;
}

}  // namespace ff
