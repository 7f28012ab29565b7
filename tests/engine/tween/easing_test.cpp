/*
 * Compares every easing curve with an independent double-precision formula, then checks the
 * properties the formulas alone do not settle. References() holds one formula per Ease value in
 * enum order, which the first test confirms. The remaining tests cover exact end values, clamping
 * of out-of-range and NaN progress, overshoot, and conversion between curves and names.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ff {
namespace {

// Reference curves written from the published closed forms (the c1..c5 style), deliberately not the
// shape the engine uses, so a slip in either shows up as a mismatch.
const double pi = std::acos(-1.0);
// Controls how far the back curves overshoot. These constants are initialised in order of
// definition, so each must stay below the ones it uses, pi included.
const double c1 = 1.70158;
// About 2.595, a larger overshoot for the in-out back curve, where each half is scaled down by
// two.
const double c2 = c1 * 1.525;
const double c3 = c1 + 1.0;
// One elastic swing per 3 units of 10x, which is 0.3 of the progress range.
const double c4 = 2.0 * pi / 3.0;
// One swing per 4.5 units of 20x, which is 0.225 of the progress range.
const double c5 = 2.0 * pi / 4.5;

// Four parabolas that each meet the next at height 1. Since 7.5625 is 2.75 squared, the first
// reaches 1 at x = 1/2.75. At x = 2/2.75 the second gives 0.25 + 0.75 = 1, and the last ends with
// 0.015625 + 0.984375 = 1 at x = 1.
double RefOutBounce(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
    if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
    return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

struct Reference {
    Ease ease;
    std::function<double(double)> f;
};

// Built once, on first use. The order must follow the enum, because the coverage test looks
// entries up by the numeric value of the curve.
const std::vector<Reference>& References() {
    static const std::vector<Reference> refs = {
        {Ease::Linear, [](double x) { return x; }},
        {Ease::InSine, [](double x) { return 1 - std::cos((x * pi) / 2); }},
        {Ease::OutSine, [](double x) { return std::sin((x * pi) / 2); }},
        {Ease::InOutSine, [](double x) { return -(std::cos(pi * x) - 1) / 2; }},
        {Ease::InQuad, [](double x) { return x * x; }},
        {Ease::OutQuad, [](double x) { return x * (2 - x); }},
        {Ease::InOutQuad, [](double x) { return x < 0.5 ? 2 * x * x : -1 + (4 - 2 * x) * x; }},
        {Ease::InCubic, [](double x) { return x * x * x; }},
        {Ease::OutCubic, [](double x) { return (x - 1) * (x - 1) * (x - 1) + 1; }},
        {Ease::InOutCubic,
         [](double x) { return x < 0.5 ? 4 * x * x * x : (x - 1) * (2 * x - 2) * (2 * x - 2) + 1; }},
        {Ease::InQuart, [](double x) { return x * x * x * x; }},
        {Ease::OutQuart, [](double x) { return 1 - (x - 1) * (x - 1) * (x - 1) * (x - 1); }},
        {Ease::InOutQuart,
         [](double x) {
             // Both halves meet at x = 0.5, where each gives 8 * 0.0625 = 0.5 (the second as 1 -
             // 0.5).
             return x < 0.5 ? 8 * x * x * x * x : 1 - 8 * (x - 1) * (x - 1) * (x - 1) * (x - 1);
         }},
        {Ease::InQuint, [](double x) { return x * x * x * x * x; }},
        {Ease::OutQuint, [](double x) { return 1 + (x - 1) * (x - 1) * (x - 1) * (x - 1) * (x - 1); }},
        {Ease::InOutQuint,
         [](double x) {
             // The fifth power of a negative number stays negative, so the second half adds its
             // term where the quartic one subtracts it: at 0.5 it is 1 - 16 * 0.03125 = 0.5.
             return x < 0.5 ? 16 * x * x * x * x * x
                            : 1 + 16 * (x - 1) * (x - 1) * (x - 1) * (x - 1) * (x - 1);
         }},
        {Ease::InExpo, [](double x) { return std::exp2(10 * x - 10); }},
        {Ease::OutExpo, [](double x) { return 1 - std::exp2(-10 * x); }},
        {Ease::InOutExpo,
         [](double x) { return x < 0.5 ? std::exp2(20 * x - 10) / 2 : (2 - std::exp2(-20 * x + 10)) / 2; }},
        {Ease::InCirc, [](double x) { return 1 - std::sqrt(1 - x * x); }},
        {Ease::OutCirc, [](double x) { return std::sqrt(1 - (x - 1) * (x - 1)); }},
        {Ease::InOutCirc,
         [](double x) {
             // At x = 0.5 both roots are of zero and both halves give 0.5. The branch also keeps
             // each root's argument from going negative within the 0 to 1 range.
             return x < 0.5 ? (1 - std::sqrt(1 - (2 * x) * (2 * x))) / 2
                            : (std::sqrt(1 - (-2 * x + 2) * (-2 * x + 2)) + 1) / 2;
         }},
        {Ease::InBack, [](double x) { return c3 * x * x * x - c1 * x * x; }},
        {Ease::OutBack, [](double x) { return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2); }},
        {Ease::InOutBack,
         [](double x) {
             // The first half dips below zero: at x = 0.25 it is 0.25 * (1.797 - 2.595) / 2, about
             // -0.1. The second half mirrors this above 1.
             return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                            : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
         }},
        {Ease::InElastic, [](double x) { return -std::exp2(10 * x - 10) * std::sin((x * 10 - 10.75) * c4); }},
        {Ease::OutElastic, [](double x) { return std::exp2(-10 * x) * std::sin((x * 10 - 0.75) * c4) + 1; }},
        {Ease::InOutElastic,
         [](double x) {
             // The 11.125 offset makes the halves join: at x = 0.5 the sine argument is -1.125 *
             // c5, or -pi/2, so the sine is -1 and both sides give 0.5.
             return x < 0.5 ? -(std::exp2(20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                            : (std::exp2(-20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
         }},
        {Ease::InBounce, [](double x) { return 1 - RefOutBounce(1 - x); }},
        {Ease::OutBounce, [](double x) { return RefOutBounce(x); }},
        {Ease::InOutBounce,
         [](double x) {
             // Each half is the out-bounce curve at double speed, flipped in the first half. At x
             // = 0.25, RefOutBounce(0.5) is 0.765625, so the result is 0.1171875.
             return x < 0.5 ? (1 - RefOutBounce(1 - 2 * x)) / 2 : (1 + RefOutBounce(2 * x - 1)) / 2;
         }},
    };
    return refs;
}

TEST(Easing, ReferenceTableCoversEveryCurve) {
    // Fatal on a mismatch, because the loop below indexes the table up to EaseCount.
    ASSERT_EQ(References().size(), static_cast<size_t>(EaseCount));
    for (int i = 0; i < EaseCount; ++i)
        EXPECT_EQ(References()[static_cast<size_t>(i)].ease, static_cast<Ease>(i));
}

TEST(Easing, MatchesReferenceFormulas) {
    // Includes the points where piecewise curves switch branch (0.5; bounce at 1/2.75, 2/2.75, 2.5/2.75).
    const std::vector<double> samples = {0.001, 0.05, 0.1, 0.2, 0.25, 1 / 2.75, 0.3, 0.4, 0.49, 0.5,
                                         0.51, 0.6, 2 / 2.75, 0.75, 0.8, 2.5 / 2.75, 0.95, 0.999};
    for (const auto& ref : References()) {
        for (double t : samples) {
            // The reference gets the value after rounding to float, so both sides see the same
            // input. Otherwise a sample on a switch point such as 1/2.75 could land on different
            // branches, and steep curves would show a difference that is only input rounding.
            float tf = static_cast<float>(t);
            double expected = ref.f(static_cast<double>(tf));
            EXPECT_NEAR(Evaluate(ref.ease, tf), expected, 1e-5) << EaseName(ref.ease) << " at t=" << t;
        }
    }
}

TEST(Easing, EndpointsAreExact) {
    for (int i = 0; i < EaseCount; ++i) {
        auto ease = static_cast<Ease>(i);
        // Exact equality needs the ends to be pinned, since some formulas miss them: the in-expo
        // formula gives 2^-10, about 0.00098, at 0. This is also why the reference samples leave
        // out 0 and 1.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f) << EaseName(ease);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f) << EaseName(ease);
        // Just inside the ends the curves are already close to their end values (no jump at the pin);
        // the bound is loose because circ curves are vertical at their ends.
        EXPECT_NEAR(Evaluate(ease, 1e-6f), 0.0, 5e-3) << EaseName(ease);
        // The in-circ curve is the tight case here: one millionth before the end it is still about
        // 0.0014 short of 1, within the 0.005 allowed.
        EXPECT_NEAR(Evaluate(ease, 1.0f - 1e-6f), 1.0, 5e-3) << EaseName(ease);
    }
}

TEST(Easing, OutOfRangeProgressIsClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Back and elastic curves are included because their formulas go beyond 0 and 1 on their own,
    // so clamping has to apply to the progress and not just to the result.
    for (Ease ease : {Ease::Linear, Ease::OutBack, Ease::InElastic, Ease::OutBounce}) {
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f) << EaseName(ease);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f) << EaseName(ease);
        EXPECT_EQ(Evaluate(ease, std::numeric_limits<float>::infinity()), 1.0f) << EaseName(ease);
        // NaN fails every ordered comparison, so a clamp made only of "below 0" and "above 1"
        // tests would let it through. It has to count as the start of the curve.
        EXPECT_EQ(Evaluate(ease, nan), 0.0f) << EaseName(ease);
    }
}

TEST(Easing, OvershootingCurvesLeaveTheUnitRange) {
    // Back pulls below 0 before rising; out-back passes 1 by about 10% before settling.
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    // The reference formula gives about 1.0994 here, so the bound is close; a curve with its
    // result clamped to 1 would fail.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.6f), 1.09f);
    // At 0.1 the sine argument is 0.25 * c4, or 30 degrees, which gives 1 + 0.5 * 0.5 = 1.25.
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(Easing, NamesRoundTrip) {
    for (int i = 0; i < EaseCount; ++i) {
        auto ease = static_cast<Ease>(i);
        auto name = EaseName(ease);
        auto back = EaseFromName(name);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(*back, ease);
    }
    // Written-out names fix the spelling itself; the loop above would still pass if a curve were
    // renamed consistently in both directions.
    EXPECT_EQ(EaseFromName("InOutBack"), Ease::InOutBack);
    EXPECT_EQ(EaseFromName("Linear"), Ease::Linear);
}

TEST(Easing, UnknownNamesAreRejected) {
    // Matching is exact: case matters, spaces are not trimmed, and neither a partial name nor one
    // with extra letters is accepted.
    for (std::string_view name :
         {"", "outquad", "OutQuad ", "Quad", "InOutBackk", "EaseOutQuad", "Unknown"}) {
        EXPECT_FALSE(EaseFromName(name).has_value()) << "'" << name << "'";
    }
}

}  // namespace
}  // namespace ff
