/*
 * Turns linear progress into eased progress and converts curves to and from their names. Evaluate
 * settles both ends and NaN itself, then passes the open interval to Interior, which works in
 * double and picks one formula per curve; the bounce family is built from the single OutBounce
 * shape. The two name lookups share one table indexed by the enum's value. No state is kept
 * between calls.
 */
#include "engine/tween/Easing.h"

#include <array>
#include <cmath>
#include <numbers>

namespace ff {
namespace {

constexpr double Pi = std::numbers::pi;

// Four parabolas joined end to end, split at t = 1/d, 2/d and 2.5/d. Each branch moves t to the
// lowest point of its own arc and adds that point's height. For t = 0.5 the second branch applies:
// t becomes 0.5 - 0.5455 = -0.0455, and 7.5625 * 0.00207 + 0.75 gives 0.7656.
double OutBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// The ends are handled by the caller, so t is strictly inside (0,1) here.
double Interior(Ease ease, double t) {
    constexpr double s = EaseBackOvershoot;
    constexpr double sInOut = EaseBackOvershoot * 1.525;
    // With amplitude 1 the phase shift is period / 4.
    constexpr double p = EaseElasticPeriod;
    constexpr double pInOut = EaseElasticPeriod * 1.5;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0 - std::cos(t * Pi / 2.0);
    case Ease::OutSine: return std::sin(t * Pi / 2.0);
    case Ease::InOutSine: return -(std::cos(Pi * t) - 1.0) / 2.0;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0 - (1.0 - t) * (1.0 - t);
    // The in-out powers scale the first half so that it reaches 0.5 at t = 0.5 (here 2 * 0.25) and
    // mirror it for the second. At t = 0.75 the base is 0.5, giving 1 - 0.25 / 2 = 0.875.
    case Ease::InOutQuad: return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2) / 2.0;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0 - std::pow(1.0 - t, 3);
    case Ease::InOutCubic: return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3) / 2.0;
    case Ease::InQuart: return std::pow(t, 4);
    case Ease::OutQuart: return 1.0 - std::pow(1.0 - t, 4);
    case Ease::InOutQuart: return t < 0.5 ? 8.0 * std::pow(t, 4) : 1.0 - std::pow(-2.0 * t + 2.0, 4) / 2.0;
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1.0 - std::pow(1.0 - t, 5);
    case Ease::InOutQuint: return t < 0.5 ? 16.0 * std::pow(t, 5) : 1.0 - std::pow(-2.0 * t + 2.0, 5) / 2.0;
    // This formula tends to 2^-10, about 0.001, near t = 0 rather than to 0, which is one reason
    // Evaluate must pin the ends.
    case Ease::InExpo: return std::pow(2.0, 10.0 * t - 10.0);
    case Ease::OutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
    case Ease::InOutExpo:
        return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
    case Ease::InCirc: return 1.0 - std::sqrt(1.0 - t * t);
    case Ease::OutCirc: return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
    case Ease::InOutCirc:
        return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                       : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2)) + 1.0) / 2.0;
    case Ease::InBack: return (s + 1.0) * t * t * t - s * t * t;
    case Ease::OutBack: {
        double u = t - 1.0;
        return 1.0 + (s + 1.0) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
        double u = 2.0 * t;
        // Both halves meet at 0.5: u = 1 gives ((s + 1) - s) / 2, and after the shift u = -1 gives
        // (-1 + 2) / 2, so the overshoot factor cancels at the joint.
        if (u < 1.0) return u * u * ((sInOut + 1.0) * u - sInOut) / 2.0;
        u -= 2.0;
        return (u * u * ((sInOut + 1.0) * u + sInOut) + 2.0) / 2.0;
    }
    case Ease::InElastic: {
        double u = t - 1.0;
        // u runs from -1 to 0, so the power term grows the swing from 2^-10 to 1. At u = 0 the
        // sine is -1 and the leading minus turns it into the end value 1.
        return -EaseElasticAmplitude * std::pow(2.0, 10.0 * u) * std::sin((u - p / 4.0) * 2.0 * Pi / p);
    }
    case Ease::OutElastic:
        return EaseElasticAmplitude * std::pow(2.0, -10.0 * t) * std::sin((t - p / 4.0) * 2.0 * Pi / p) + 1.0;
    case Ease::InOutElastic: {
        double u = 2.0 * t - 1.0;
        double wave = std::sin((u - pInOut / 4.0) * 2.0 * Pi / pInOut);
        if (u < 0.0) return -0.5 * EaseElasticAmplitude * std::pow(2.0, 10.0 * u) * wave;
        return 0.5 * EaseElasticAmplitude * std::pow(2.0, -10.0 * u) * wave + 1.0;
    }
    case Ease::InBounce: return 1.0 - OutBounce(1.0 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        // Each half squeezes a whole bounce into half the time and half the height. At t = 0.25
        // the result is (1 - OutBounce(0.5)) / 2, about 0.117.
        return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only when ease holds a value outside the enumerators; such a tween runs linearly.
    return t;
}

// The order must match the Ease enumerators one for one, since both lookups convert between
// position and enum value by a plain cast.
constexpr std::array<std::string_view, EaseCount> Names = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t) {
    // Written as negated comparisons so that NaN takes the first branch.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // The float to double conversion is exact, so t is still strictly between 0 and 1 inside
    // Interior.
    return static_cast<float>(Interior(ease, t));
}

// A linear scan with an exact, case-sensitive comparison: "outquad" is not found.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (int i = 0; i < EaseCount; ++i) {
        if (Names[static_cast<size_t>(i)] == name) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    // A negative enum value becomes a huge size_t, so the single upper-bound test rejects values
    // on both sides of the table.
    auto index = static_cast<size_t>(ease);
    return index < Names.size() ? Names[index] : std::string_view("Unknown");
}

}  // namespace ff
