/*
 * Checks haptics from three sides: a recorder that only counts plays, a subclass of the SDL
 * backend that logs motor commands instead of sending them, and the SDL backend itself. Play
 * starts a pattern's first pulse at once and leaves later pulses pending until Update has been
 * given enough frame time, so the timing tests step a frame loop by hand. A new pattern or
 * switching off discards what is pending, while the counts of plays already made remain.
 */
#include "engine/haptics/Haptics.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/core/Log.h"

namespace ff {
namespace {

TEST(Haptics, PatternNames) {
    EXPECT_EQ(HapticPatternName(HapticPattern::Success), "success");
    EXPECT_EQ(HapticPatternName(HapticPattern::HeavyImpact), "heavy impact");
    EXPECT_EQ(HapticPatternName(HapticPattern::SoftImpact), "soft impact");
    EXPECT_EQ(HapticPatternName(HapticPattern::Warning), "warning");
}

TEST(Haptics, RecorderCountsByNameAndHonoursTheSwitch) {
    RecordingHaptics haptics;
    EXPECT_TRUE(haptics.Enabled());
    haptics.Play(HapticPattern::HeavyImpact);
    haptics.Play(HapticPattern::HeavyImpact);
    haptics.Play(HapticPattern::Success);

    haptics.SetEnabled(false);
    haptics.Play(HapticPattern::HeavyImpact);
    haptics.Play(HapticPattern::SoftImpact);
    EXPECT_FALSE(haptics.Enabled());

    haptics.SetEnabled(true);
    haptics.Play(HapticPattern::SoftImpact);

    // The two plays made while disabled are dropped, not held back: soft impact counts 1 rather
    // than 2, and the total is 2 + 1 + 1 = 4.
    EXPECT_EQ(haptics.Count("heavy impact"), 2);
    EXPECT_EQ(haptics.Count(HapticPattern::HeavyImpact), 2);
    EXPECT_EQ(haptics.Count("success"), 1);
    EXPECT_EQ(haptics.Count("soft impact"), 1);
    EXPECT_EQ(haptics.Count("nonexistent"), 0);
    EXPECT_EQ(haptics.Total(), 4);
    // Read after the lookup of "nonexistent", so this also shows that asking for an unknown name
    // adds no entry.
    EXPECT_EQ(haptics.Counts().size(), 3u);

    haptics.ClearCounts();
    EXPECT_EQ(haptics.Total(), 0);
}

// Captures the motor commands instead of driving a controller, so the pulse timing can be checked.
class MotorLog : public SdlRumbleHaptics {
public:
    std::vector<std::tuple<double, std::uint16_t, std::uint16_t, std::uint32_t>> bursts;
    double now = 0.0;

    // The clock moves before Update, so a pulse fired inside Update is stamped with the end of its
    // frame.
    void Step(double dt) {
        now += dt;
        Update(dt);
    }

protected:
    // Play reaches this too, for a pulse that starts at once; that burst is stamped with the time
    // of the last step.
    void Rumble(std::uint16_t low, std::uint16_t high, std::uint32_t ms) override {
        bursts.emplace_back(now, low, high, ms);
    }
};

TEST(Haptics, PatternShapes) {
    auto success = SdlRumbleHaptics::PulsesFor(HapticPattern::Success);
    ASSERT_EQ(success.size(), 2u);
    for (const auto& p : success) {
        EXPECT_EQ(p.lowMotor, 0) << "light pulses use the light motor only";
        EXPECT_GT(p.highMotor, 0);
        EXPECT_LE(p.durationMs, 60u);
    }
    // Starts are in seconds and durations in milliseconds, hence the division. A strict gap is
    // needed for two separate taps to be felt.
    EXPECT_GT(success[1].startSeconds, success[0].startSeconds + success[0].durationMs / 1000.0)
        << "the two pulses must not run into one";

    auto heavy = SdlRumbleHaptics::PulsesFor(HapticPattern::HeavyImpact);
    ASSERT_EQ(heavy.size(), 1u);
    EXPECT_EQ(heavy[0].lowMotor, 0xFFFF);
    EXPECT_EQ(heavy[0].durationMs, 120u);

    auto soft = SdlRumbleHaptics::PulsesFor(HapticPattern::SoftImpact);
    ASSERT_EQ(soft.size(), 1u);
    EXPECT_EQ(soft[0].lowMotor, 0);
    EXPECT_LT(soft[0].highMotor, heavy[0].highMotor);
    EXPECT_EQ(soft[0].durationMs, 40u);

    // The warning is an alarm: strong buzzes, felt apart, unlike any reward.
    auto warning = SdlRumbleHaptics::PulsesFor(HapticPattern::Warning);
    ASSERT_EQ(warning.size(), 3u);
    for (size_t i = 0; i < warning.size(); ++i) {
        EXPECT_EQ(warning[i].lowMotor, 0xFFFF);
        if (i > 0) {
            EXPECT_GT(warning[i].startSeconds, warning[i - 1].startSeconds + warning[i - 1].durationMs / 1000.0);
        }
    }
}

TEST(Haptics, SecondSuccessPulseFollowsOnTheFrameLoop) {
    MotorLog motors;
    motors.Play(HapticPattern::Success);
    ASSERT_EQ(motors.bursts.size(), 1u) << "the first pulse starts at once";
    EXPECT_EQ(motors.PendingPulses(), 1u);

    // The delay comes from the pattern itself, so retuning it does not break this test as long as
    // it fits in the 20 frames, about 0.33 s, stepped below.
    double secondAt = SdlRumbleHaptics::PulsesFor(HapticPattern::Success)[1].startSeconds;
    for (int frame = 0; frame < 20; ++frame) motors.Step(1.0 / 60.0);
    ASSERT_EQ(motors.bursts.size(), 2u);
    double firedAt = std::get<0>(motors.bursts[1]);
    // A pending pulse can only fire on a frame, so it may be late by less than one frame but never
    // early. The 1e-9 absorbs rounding from summing 1/60 repeatedly.
    EXPECT_GE(firedAt, secondAt - 1e-9);
    EXPECT_LT(firedAt, secondAt + 1.0 / 60.0);
    EXPECT_EQ(motors.PendingPulses(), 0u);
    EXPECT_EQ(motors.Count("success"), 1);
}

TEST(Haptics, NewPatternOrSwitchingOffDropsTheRestOfAnOldOne) {
    MotorLog motors;
    motors.Play(HapticPattern::Success);
    // Short enough that the second success pulse is still pending when the heavy impact replaces
    // it. A leftover pulse would show up as a third burst below.
    motors.Step(0.02);
    motors.Play(HapticPattern::HeavyImpact);
    for (int frame = 0; frame < 30; ++frame) motors.Step(1.0 / 60.0);
    ASSERT_EQ(motors.bursts.size(), 2u);
    EXPECT_EQ(std::get<1>(motors.bursts[1]), 0xFFFF);

    motors.bursts.clear();
    motors.Play(HapticPattern::Success);
    motors.SetEnabled(false);
    for (int frame = 0; frame < 30; ++frame) motors.Step(1.0 / 60.0);
    motors.Play(HapticPattern::HeavyImpact);
    EXPECT_EQ(motors.bursts.size(), 1u) << "nothing more once switched off";
    EXPECT_EQ(motors.Count("heavy impact"), 1);
    // Plays are counted when they start, so both success patterns count although neither reached
    // its second pulse. The heavy impact played while off does not.
    EXPECT_EQ(motors.Count("success"), 2);
}

TEST(Haptics, RealBackendRunsWithoutAController) {
    LogCapture log;
    {
        // The inner scope destroys the backend before the log is checked, so lines written during
        // its teardown are captured as well.
        SdlRumbleHaptics haptics;
        haptics.Play(HapticPattern::Success);
        haptics.Play(HapticPattern::SoftImpact);
        haptics.Play(HapticPattern::HeavyImpact);
        for (int frame = 0; frame < 30; ++frame) haptics.Update(1.0 / 60.0);
        haptics.Play(HapticPattern::HeavyImpact);
        EXPECT_EQ(haptics.Count("heavy impact"), 2);
        // Counting does not depend on a motor having run, so the total holds on a machine with no
        // controller.
        EXPECT_EQ(haptics.Total(), 4);
    }
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_LE(log.Lines().size(), 1u) << "at most one line about missing controllers or rumble";
}

}  // namespace
}  // namespace ff
