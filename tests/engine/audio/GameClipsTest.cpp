/*
 * Builds the game's whole clip library and measures it as plain samples: names, levels, lengths,
 * edges, loop seam and treble. The library is built once for the suite and shared through Clips
 * and Clip, so the tests only read it. The "Background" tune gets limits of its own for level,
 * length and edges, because it loops and sits below the effects. The last test builds a second
 * library and compares it with the shared one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/audio/GameClips.h"
#include "engine/audio/Synth.h"

namespace ff {
namespace {

class GameClipsTest : public testing::Test {
protected:
    // Built once: the whole library is what the game builds at start-up.
    static void SetUpTestSuite() { _clips = new std::vector<ClipData>(BuildGameClips()); }
    static void TearDownTestSuite() {
        delete _clips;
        _clips = nullptr;
    }

    static const std::vector<ClipData>& Clips() { return *_clips; }
    static const ClipData& Clip(std::string_view name) {
        auto it =
            std::find_if(Clips().begin(), Clips().end(), [&](const ClipData& c) { return c.name == name; });
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing name
        // is recorded as a failure and the first clip stands in, so the caller still holds a valid
        // reference.
        EXPECT_NE(it, Clips().end()) << name;
        return it != Clips().end() ? *it : Clips().front();
    }

    static int Peak(const ClipData& clip) {
        int peak = 0;
        // Widened to int first: the absolute value of -32768 is 32768, which an int16_t cannot
        // hold.
        for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }
    static double PeakDb(const ClipData& clip) { return 20.0 * std::log10(Peak(clip) / 32767.0); }
    // Ten times the log of the mean square equals twenty times the log of its root, so no square
    // root is needed. A steady 3277 gives about -20 dB.
    static double RmsDb(const ClipData& clip) {
        double sum = 0.0;
        for (int16_t s : clip.samples) sum += static_cast<double>(s) * s;
        return 10.0 * std::log10(sum / static_cast<double>(clip.samples.size()) / (32767.0 * 32767.0));
    }

private:
    static inline std::vector<ClipData>* _clips = nullptr;
};

// The library's names are the one list of clip names: the scenes are checked against it where they load
// (fortfall --check-scenes, game/presentation/SoundChecks.h).
TEST_F(GameClipsTest, EveryNameIsThereOnceInTheLibrarysOrder) {
    // ASSERT, since the loop below indexes both lists with the same i.
    ASSERT_EQ(Clips().size(), GameClipNames().size());
    std::map<std::string, int> seen;
    for (size_t i = 0; i < Clips().size(); ++i) {
        EXPECT_EQ(Clips()[i].name, GameClipNames()[i]);
        EXPECT_FALSE(Clips()[i].name.empty()) << i;
        EXPECT_EQ(++seen[Clips()[i].name], 1) << Clips()[i].name;
    }
}

TEST_F(GameClipsTest, EveryClipIsPlayablePcmThatSoundsWithoutClipping) {
    for (const ClipData& clip : Clips()) {
        SCOPED_TRACE(clip.name);
        EXPECT_EQ(clip.Problem(), "");
        EXPECT_EQ(clip.sampleRate, 22050);
        EXPECT_EQ(clip.channels, 1);
        EXPECT_LT(Peak(clip), 32767);
        EXPECT_GT(RmsDb(clip), -30.0);  // clearly audible, not a near-silent mistake
    }
}

TEST_F(GameClipsTest, EffectsPeakNearMinusThreeAndTheTuneSitsBelowThem) {
    for (const ClipData& clip : Clips()) {
        SCOPED_TRACE(clip.name);
        if (clip.name == "Background") {
            EXPECT_LT(PeakDb(clip), -6.0);
            EXPECT_GT(PeakDb(clip), -20.0);
        } else {
            // In samples, a peak between about 21,900 and 24,570.
            EXPECT_NEAR(PeakDb(clip), -3.0, 0.5);
        }
    }
}

TEST_F(GameClipsTest, LengthsFitHowTheGameUsesThem) {
    struct Range {
        std::string_view name;
        float min, max;
    };
    const std::vector<Range> special = {{"Background", 16.0f, 30.0f},  {"CannonFire", 0.08f, 0.2f},
                                        {"DestroyCastle", 1.2f, 1.8f}, {"Win", 1.6f, 2.5f},
                                        {"Lose", 1.2f, 1.9f},          {"CoinCounter", 0.6f, 1.0f}};
    for (const ClipData& clip : Clips()) {
        SCOPED_TRACE(clip.name);
        auto it =
            std::find_if(special.begin(), special.end(), [&](const Range& r) { return r.name == clip.name; });
        // A clip without an entry in the table may last from 0.03 to 2.5 seconds.
        const float min = it != special.end() ? it->min : 0.03f;
        const float max = it != special.end() ? it->max : 2.5f;
        EXPECT_GE(clip.Length(), min);
        EXPECT_LE(clip.Length(), max);
    }
}

TEST_F(GameClipsTest, EffectsStartAndEndOnSilenceSoTheyNeverClick) {
    for (const ClipData& clip : Clips()) {
        if (clip.name == "Background") continue;
        SCOPED_TRACE(clip.name);
        EXPECT_LT(std::abs(clip.samples.front()), 100);
        EXPECT_LT(std::abs(clip.samples.back()), 100);
    }
}

TEST_F(GameClipsTest, BackgroundLoopsWithoutAJumpAtTheSeam) {
    const auto& s = Clip("Background").samples;
    const size_t n = s.size();
    // Across the seam the wave must move no more than it does from sample to sample on either side.
    int local = 64;
    // Takes the largest of the 31 steps after the first sample and the 31 before the last. The
    // floor of 64 keeps a nearly flat seam from failing on a tiny jump: the limit below is never
    // under 128.
    for (size_t i = 1; i < 32; ++i) {
        local = std::max(local, std::abs(s[i] - s[i - 1]));
        local = std::max(local, std::abs(s[n - i] - s[n - i - 1]));
    }
    EXPECT_LE(std::abs(s.front() - s.back()), 2 * local);
}

TEST_F(GameClipsTest, CannonShotIsSoftEnoughToRepeatSeveralTimesASecond) {
    // Little of its energy above 4 kHz: a thump, not a crack.
    const ClipData& clip = Clip("CannonFire");
    synth::OnePole filter;
    filter.SetCutoff(4000.0f, clip.sampleRate);
    double all = 0.0, high = 0.0;
    for (int16_t s : clip.samples) {
        const float x = s / 32767.0f;
        const float h = filter.HighPass(x);
        all += x * x;
        high += h * h;
    }
    // The root turns an energy ratio into an amplitude ratio, so 0.1 allows 1% of the energy: 0.5
    // of 100 gives 0.07 and passes, 2 of 100 gives 0.14 and fails.
    EXPECT_LT(std::sqrt(high / all), 0.1);
}

TEST_F(GameClipsTest, EveryStartBuildsTheSameClips) {
    const auto again = BuildGameClips();
    ASSERT_EQ(again.size(), Clips().size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i].samples, Clips()[i].samples) << again[i].name;
}

}  // namespace
}  // namespace ff
