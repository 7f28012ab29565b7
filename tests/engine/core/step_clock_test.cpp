// The step clock cuts frames into whole steps of 1/60 s: the game's time is the same at every frame rate
// down to 10 frames a second, and slower frames lose what is past 0.1 s.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/StepClock.h"

namespace ff {
namespace {

constexpr double kStep = StepClock::kStepSeconds;

std::vector<int> StepsOfFrames(StepClock& clock, double frameSeconds, int frames) {
    std::vector<int> steps;
    for (int i = 0; i < frames; ++i) steps.push_back(clock.Take(frameSeconds));
    return steps;
}

TEST(StepClock, EveryFrameRateDownToTenGetsSixtyStepsASecond) {
    struct Case {
        int fps;
        std::vector<int> firstFrames;  // steps of the first frames
    };
    const Case cases[] = {
        {60, {1, 1, 1, 1}}, {120, {0, 1, 0, 1}}, {30, {2, 2, 2, 2}},  {15, {4, 4, 4, 4}},
        {10, {6, 6, 6, 6}}, {24, {2, 3, 2, 3}},  {144, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        StepClock clock;
        std::vector<int> steps = StepsOfFrames(clock, 1.0 / c.fps, c.fps * 10);
        steps.resize(c.firstFrames.size());
        EXPECT_EQ(steps, c.firstFrames) << c.fps << " fps";
        // Ten seconds of frames are ten seconds of steps, give or take the one still being filled.
        EXPECT_NEAR(static_cast<double>(clock.steps()), 600.0, 1.0) << c.fps << " fps";
        EXPECT_EQ(clock.droppedSeconds(), 0.0) << c.fps << " fps";
        EXPECT_GE(clock.carried(), 0.0);
        EXPECT_LT(clock.carried(), kStep);
    }
}

TEST(StepClock, AFrameHoldsAtMostATenthOfASecond) {
    StepClock clock;
    EXPECT_EQ(clock.Take(0.25 + 0.25 * kStep), StepClock::kMaxSteps);
    EXPECT_NEAR(clock.droppedSeconds(), 0.25 - StepClock::kMaxSteps * kStep, 1e-9);
    EXPECT_NEAR(clock.carried(), 0.25 * kStep, 1e-9);  // the part of a step is kept, not dropped
    EXPECT_EQ(clock.Take(kStep * 0.75), 1);
    // A frame of minutes (a laptop woken from sleep) is one frame's worth, nothing more.
    EXPECT_EQ(clock.Take(600.0), StepClock::kMaxSteps);
}

TEST(StepClock, AFrameCloseToWholeStepsCountsAsThem) {
    // A 60 Hz display measured with jitter: one step every frame, never an odd 0 or 2.
    StepClock clock;
    for (int i = 0; i < 600; ++i) {
        const double jitter = (i % 3 - 1) * 0.00015;
        ASSERT_EQ(clock.Take(kStep + jitter), 1) << "frame " << i;
    }
    // Further off it is real time that counts: 17 ms frames gain a step now and then.
    StepClock slow;
    StepsOfFrames(slow, 0.017, 60);
    EXPECT_EQ(slow.steps(), 61u);
}

TEST(StepClock, ATimeThatIsNoTimeTakesNoStep) {
    StepClock clock;
    for (double bad :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0}) {
        EXPECT_EQ(clock.Take(bad), 0) << bad;
    }
    EXPECT_EQ(clock.steps(), 0u);
    EXPECT_EQ(clock.carried(), 0.0);
}

}  // namespace
}  // namespace ff
