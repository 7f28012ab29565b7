// The master bus's limiter: nothing leaves it above the ceiling, a loud moment is turned down (one smooth
// gain for every channel) rather than clipped, and a mix under the ceiling passes untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/audio/Limiter.h"

namespace ff {
namespace {

constexpr int kRate = 44100;

// Stereo frames: the left channel `level` times a 220 Hz sine, the right half of it.
std::vector<float> Sine(int frames, float level) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i) {
        const float v = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * i / kRate));
        s.push_back(v);
        s.push_back(0.5f * v);
    }
    return s;
}

std::vector<float> Limited(const std::vector<float>& in, Limiter& limiter) {
    std::vector<float> out = in;
    limiter.Process(out.data(), static_cast<int>(out.size() / 2));
    return out;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

TEST(Limiter, AMixUnderTheCeilingPassesUntouchedAfterTheLookAhead) {
    Limiter limiter(kRate, 2);
    const std::vector<float> in = Sine(kRate / 2, 0.5f);
    const std::vector<float> out = Limited(in, limiter);
    const size_t lag = 2 * static_cast<size_t>(limiter.LatencyFrames());
    ASSERT_GT(lag, 0u);
    for (size_t i = 0; i < lag; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    for (size_t i = lag; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - lag]) << i;
    EXPECT_EQ(limiter.TakeLeastGain(), 1.0f);
}

// Four loud voices summed well over full scale between quiet passages.
TEST(Limiter, ALoudMomentIsTurnedDownSmoothlyToTheCeilingNotClipped) {
    Limiter limiter(kRate, 2);
    const float ceiling = std::pow(10.0f, LimiterSettings{}.ceilingDb / 20.0f);
    EXPECT_FLOAT_EQ(limiter.Ceiling(), ceiling);
    std::vector<float> in = Sine(kRate, 0.3f);
    const std::vector<float> loud = Sine(kRate / 4, 3.2f);
    std::copy(loud.begin(), loud.end(), in.begin() + kRate / 2);  // from 0.25 s to 0.5 s
    const std::vector<float> out = Limited(in, limiter);
    const size_t lag = 2 * static_cast<size_t>(limiter.LatencyFrames());

    EXPECT_LE(Peak(out), ceiling);
    EXPECT_GT(Peak(out), ceiling * 0.999f) << "the loudest peak is brought to the ceiling, no lower";
    EXPECT_LT(limiter.TakeLeastGain(), ceiling / 3.0f);

    // The output is the input times one gain for both channels, which moves by at most 1/look-ahead a frame:
    // a turned-down waveform, not a flattened one.
    float last = 1.0f;
    size_t lastFrame = lag / 2;
    for (size_t f = lag / 2; f < in.size() / 2; ++f) {
        const float left = in[2 * f - lag];
        if (std::fabs(left) < 0.05f) continue;  // near a zero crossing the ratio says little
        const float gain = out[2 * f] / left;
        ASSERT_NEAR(out[2 * f + 1] / in[2 * f + 1 - lag], gain, 1e-4f) << "frame " << f;
        ASSERT_LE(gain, 1.0f + 1e-6f);
        const float step = static_cast<float>(f - lastFrame) / static_cast<float>(limiter.LatencyFrames());
        ASSERT_LE(std::fabs(gain - last), step + 1e-3f) << "frame " << f;
        last = gain;
        lastFrame = f;
    }
    // A quarter of a second after the loud part the quiet one is back at full level.
    const size_t back = static_cast<size_t>(2 * (kRate * 3 / 4)) + lag;
    EXPECT_NEAR(Peak(out, back, back + 2 * kRate / 10), 0.3f, 0.003f);
}

TEST(Limiter, ASingleSpikeIsMetWithTheGainItNeeds) {
    Limiter limiter(kRate, 2);
    std::vector<float> in(2 * 4096, 0.1f);
    in[2 * 2000] = 4.0f;
    in[2 * 2000 + 1] = -4.0f;
    const std::vector<float> out = Limited(in, limiter);
    const size_t at = 2 * (2000 + static_cast<size_t>(limiter.LatencyFrames()));
    EXPECT_NEAR(out[at], limiter.Ceiling(), 1e-5f);
    EXPECT_NEAR(out[at + 1], -limiter.Ceiling(), 1e-5f);
    EXPECT_LE(Peak(out), limiter.Ceiling());
}

TEST(Limiter, StateCarriesAcrossCallsOfAnySize) {
    std::vector<float> in = Sine(20000, 0.4f);
    for (size_t i = 6000; i < 9000; ++i) in[i] *= 5.0f;
    Limiter whole(kRate, 2);
    const std::vector<float> once = Limited(in, whole);
    Limiter pieces(kRate, 2);
    std::vector<float> out = in;
    for (int at = 0, size = 1; at < 20000; at += size, size = size * 3 % 1021 + 1) {
        pieces.Process(out.data() + 2 * at, std::min(size, 20000 - at));
    }
    EXPECT_EQ(out, once);
}

TEST(Limiter, SamplesThatAreNoNumbersLeaveAsSilenceAndSpoilNothing) {
    Limiter limiter(kRate, 2);
    std::vector<float> in = Sine(4096, 0.5f);
    in[2000] = std::numeric_limits<float>::quiet_NaN();
    in[2001] = std::numeric_limits<float>::infinity();
    const std::vector<float> out = Limited(in, limiter);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(limiter.TakeLeastGain(), 1.0f);
    EXPECT_EQ(out[2000 + 2 * static_cast<size_t>(limiter.LatencyFrames())], 0.0f);
}

}  // namespace
}  // namespace ff
