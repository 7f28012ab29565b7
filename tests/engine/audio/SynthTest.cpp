/*
 * Tests the synthesiser from oscillator, pitch, envelope, filter and noise up to the bus that
 * mixes notes and turns them into a clip. Many checks measure the sound instead of comparing
 * stored samples, with RisingCrossings for pitch and Rms for loudness. SteadyTone gives them a
 * note with a flat envelope, so that a test sees mainly the part it changes. Several bus tests
 * take Render as the reference and compare samples at known offsets. Samples() hands out the bus's
 * own buffer, which some tests fill or scale directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

namespace ff::synth {
namespace {

constexpr int kRate = 22050;

// Rising zero crossings between two times: a frequency estimate that needs no FFT.
int RisingCrossings(const std::vector<float>& s, double from, double to) {
    int count = 0;
    const size_t first = static_cast<size_t>(from * kRate);
    const size_t last = std::min(s.size(), static_cast<size_t>(to * kRate));
    for (size_t i = first + 1; i < last; ++i) {
        // Counts a crossing once even when a sample lands on zero: -0.1, 0, 0.1 gives one.
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++count;
    }
    return count;
}

double Rms(const std::vector<float>& s, size_t from = 0) {
    double sum = 0.0;
    for (size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(s.size() - from));
}

Tone SteadyTone(Wave wave, float hz, double length = 1.0) {
    Tone t;
    t.length = length;
    t.wave = wave;
    t.pitch = Pitch::Steady(hz);
    t.envelope = Envelope::Adsr(0.0f, 0.0f, 1.0f, 0.0f);
    return t;
}

TEST(SynthOscillator, EveryWaveSoundsAtItsPitch) {
    for (Wave wave : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw}) {
        SCOPED_TRACE(static_cast<int>(wave));
        const auto samples = Render(SteadyTone(wave, 441.0f), kRate);
        ASSERT_EQ(samples.size(), static_cast<size_t>(kRate));
        EXPECT_NEAR(RisingCrossings(samples, 0.25, 0.75), 220, 2);
    }
}

TEST(SynthOscillator, SineMatchesTheLibraryAndWavesStayInRange) {
    for (int i = 0; i < 1000; ++i) {
        const double phase = i / 1000.0;
        EXPECT_NEAR(Oscillate(Wave::Sine, phase, 0.01), std::sin(2.0 * std::numbers::pi * phase), 2e-5)
            << phase;
        for (Wave wave : {Wave::Square, Wave::Triangle, Wave::Saw}) {
            // The rounded-off edges may overshoot a little, never wildly.
            EXPECT_LE(std::abs(Oscillate(wave, phase, 0.01, 0.3f)), 1.05f) << phase;
        }
    }
    EXPECT_NEAR(Oscillate(Wave::Triangle, 0.25, 0.01), 1.0f, 1e-6);
    EXPECT_NEAR(Oscillate(Wave::Triangle, 0.75, 0.01), -1.0f, 1e-6);
    // Phases outside one cycle wrap round.
    EXPECT_NEAR(Oscillate(Wave::Sine, 3.25, 0.01), 1.0f, 2e-5);
    EXPECT_NEAR(Oscillate(Wave::Sine, -0.25, 0.01), -1.0f, 2e-5);
}

TEST(SynthOscillator, SquareDutyIsItsHighFraction) {
    for (float duty : {0.125f, 0.25f, 0.5f}) {
        Tone tone = SteadyTone(Wave::Square, 100.0f);
        tone.duty = duty;
        const auto samples = Render(tone, kRate);
        const auto high = std::count_if(samples.begin(), samples.end(), [](float x) { return x > 0.0f; });
        // At duty 0.125 a 100 Hz cycle of 220.5 samples is high for about 27.6 of them. The
        // tolerance of 0.01 leaves about two samples per cycle for the edges.
        EXPECT_NEAR(static_cast<double>(high) / samples.size(), duty, 0.01) << duty;
    }
}

TEST(SynthOscillator, PartialsAboveTheLimitAreLeftOutNotFoldedBack) {
    // 0.47 x 22050 is about 10364 Hz, below half the sample rate of 11025, yet already past the
    // oscillator's limit. Even the fundamental is dropped, so the output is exactly zero.
    const auto samples = Render(SteadyTone(Wave::Saw, 0.47f * kRate), kRate);
    EXPECT_EQ(Rms(samples), 0.0);
    EXPECT_EQ(Rms(Render(SteadyTone(Wave::Square, 0.0f), kRate)), 0.0);
}

TEST(SynthPitch, LinearAndExponentialSweepsPassDifferentMiddles) {
    // 200 -> 800 Hz over 1 s: cycles counted in the middle tenth and the last tenth of a second.
    struct Case {
        SweepShape shape;
        int middle;  // 500 Hz linear, 400 Hz exponential mid-way
        int last;
    };
    // Linear runs at about 770 Hz around 0.95 s, which is 77 cycles in the last tenth. Exponential
    // follows 200 x 4^t: 400 Hz at 0.5 s and about 746 Hz at 0.95 s, so 40 and 75.
    for (const Case& c : {Case{SweepShape::Linear, 50, 77}, Case{SweepShape::Exponential, 40, 75}}) {
        Tone tone = SteadyTone(Wave::Sine, 0.0f);
        tone.pitch = Pitch::Sweep(200.0f, 800.0f, c.shape);
        const auto samples = Render(tone, kRate);
        EXPECT_NEAR(RisingCrossings(samples, 0.45, 0.55), c.middle, 2) << static_cast<int>(c.shape);
        EXPECT_NEAR(RisingCrossings(samples, 0.9, 1.0), c.last, 2) << static_cast<int>(c.shape);
    }
}

TEST(SynthPitch, VibratoWobblesAroundTheNote) {
    Pitch pitch = Pitch::Steady(400.0f);
    pitch.vibratoHz = 5.0f;
    // Depth is a share of the pitch: 0.02 of 400 Hz swings 8 Hz each way. At 5 Hz a wobble takes
    // 0.2 s, so 0.15 s is its lowest point and 0.2 s is back on the note.
    pitch.vibratoDepth = 0.02f;
    EXPECT_NEAR(pitch.At(0.05, 1.0), 408.0f, 0.01f);  // a quarter of the wobble: top
    EXPECT_NEAR(pitch.At(0.15, 1.0), 392.0f, 0.01f);
    EXPECT_FLOAT_EQ(pitch.At(0.2, 1.0), 400.0f);
}

TEST(SynthEnvelope, AdsrPassesThroughItsStages) {
    const auto env = Envelope::Adsr(0.1f, 0.1f, 0.5f, 0.2f);
    struct Point {
        double t;
        float level;
    };
    // For a 1 s note the release of 0.2 s starts at 0.8 s, so at 0.9 s the sustain level of 0.5
    // has halved to 0.25. Times before the start and after the end give zero.
    for (const Point& p :
         {Point{-1.0, 0.0f}, Point{0.0, 0.0f}, Point{0.05, 0.5f}, Point{0.1, 1.0f}, Point{0.2, 0.5f},
          Point{0.5, 0.5f}, Point{0.9, 0.25f}, Point{1.0, 0.0f}, Point{2.0, 0.0f}}) {
        EXPECT_NEAR(env.At(p.t, 1.0), p.level, 1e-4) << p.t;
    }
}

TEST(SynthEnvelope, DecayFallsByOneOverETimeConstantAndEndsAtZero) {
    const auto env = Envelope::Decay(0.0f, 0.1f);
    EXPECT_NEAR(env.At(0.1, 1.0), std::exp(-1.0f), 1e-4);
    EXPECT_NEAR(env.At(0.3, 1.0), std::exp(-3.0f), 1e-4);
    // The bare curve would still be at e^-10, about 0.00005, so the exact zero has to come from an
    // ending forced to silence.
    EXPECT_EQ(env.At(1.0, 1.0), 0.0f);
    // Cut off while still loud, it still lands on silence rather than clicking.
    EXPECT_EQ(Envelope::Decay(0.0f, 10.0f).At(0.5, 0.5), 0.0f);
    // Half a millisecond before the end the bare decay would still stand near 0.95; a level under
    // 0.2 shows that a short closing ramp is at work.
    EXPECT_LT(Envelope::Decay(0.0f, 10.0f).At(0.4995, 0.5), 0.2f);
}

TEST(SynthEnvelope, NoteShorterThanItsReleaseStillSounds) {
    Tone tone = SteadyTone(Wave::Sine, 440.0f, 0.05);
    tone.envelope = Envelope::Adsr(0.005f, 0.01f, 0.8f, 0.3f);
    const auto samples = Render(tone, kRate);
    // A release counted back from the end would begin at -0.25 s, before the note. The peak shows
    // that the attack still gets through.
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0.5f);
    EXPECT_EQ(samples.front(), 0.0f);
}

TEST(SynthFilter, LowPassAndHighPassSplitTheSpectrum) {
    struct Case {
        float hz;
        double lowMin, lowMax, highMin, highMax;
    };
    for (const Case& c : {Case{100.0f, 0.95, 1.0, 0.0, 0.15}, Case{8000.0f, 0.0, 0.25, 0.8, 1.0}}) {
        Tone tone = SteadyTone(Wave::Sine, c.hz);
        // Skips the first 2000 samples, about 0.09 s, so the filters have settled. Dividing by
        // this dry level turns the results below into gains.
        const double dry = Rms(Render(tone, kRate), 2000);
        tone.filter = Filter::LowPass(1000.0f);
        const double low = Rms(Render(tone, kRate), 2000) / dry;
        // Zero at both ends switches the low-pass off, leaving the high-pass to act alone.
        tone.filter = Filter{.lowPassFrom = 0, .lowPassTo = 0, .highPass = 1000.0f};
        const double high = Rms(Render(tone, kRate), 2000) / dry;
        EXPECT_GE(low, c.lowMin) << c.hz;
        EXPECT_LE(low, c.lowMax) << c.hz;
        EXPECT_GE(high, c.highMin) << c.hz;
        EXPECT_LE(high, c.highMax) << c.hz;
    }
}

TEST(SynthFilter, LowPassSweepDarkensTheNoteOverTime) {
    NoiseBurst burst;
    burst.length = 1.0;
    burst.envelope = Envelope::Adsr(0.0f, 0.0f, 1.0f, 0.0f);
    burst.filter = Filter::LowPassSweep(8000.0f, 200.0f);
    const auto samples = Render(burst, kRate);
    const std::vector<float> start(samples.begin() + 100, samples.begin() + 4000);
    const std::vector<float> end(samples.end() - 4000, samples.end() - 100);
    EXPECT_GT(Rms(start), 3.0 * Rms(end));
}

TEST(SynthNoise, PinkCarriesMoreLowEnergyThanWhiteAndSeedsRepeat) {
    auto lowFraction = [](NoiseColour colour) {
        NoiseBurst burst;
        burst.length = 1.0;
        burst.colour = colour;
        burst.envelope = Envelope::Adsr(0.0f, 0.0f, 1.0f, 0.0f);
        const double dry = Rms(Render(burst, kRate));
        burst.filter = Filter::LowPass(300.0f);
        // A share of the burst's own level, so a difference in loudness between the colours
        // cancels out.
        return Rms(Render(burst, kRate)) / dry;
    };
    EXPECT_GT(lowFraction(NoiseColour::Pink), 2.5 * lowFraction(NoiseColour::White));

    NoiseSource a(7, NoiseColour::White), b(7, NoiseColour::White), c(8, NoiseColour::White);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.Next();
        EXPECT_EQ(x, b.Next());
        EXPECT_GE(x, -1.0f);
        EXPECT_LT(x, 1.0f);
        // |= does not short-circuit, so c advances on each pass like a and b. One differing value
        // is enough.
        differs |= x != c.Next();
    }
    EXPECT_TRUE(differs);
    // A zero seed would leave the generator stuck at one value.
    NoiseSource zero(0, NoiseColour::White);
    EXPECT_NE(zero.Next(), zero.Next());
}

TEST(SynthBus, NotesPastTheEndAreCutOrWrappedOnALoop) {
    Tone tone = SteadyTone(Wave::Sine, 440.0f, 0.3);
    tone.start = 0.9;
    Bus plain(kRate, 1.0);
    plain.Add(tone);
    Bus loop(kRate, 1.0, true);
    loop.Add(tone);
    const std::vector<float> plainHead(plain.Samples().begin(), plain.Samples().begin() + kRate / 10);
    const std::vector<float> loopHead(loop.Samples().begin(), loop.Samples().begin() + kRate / 10);
    EXPECT_EQ(Rms(plainHead), 0.0);
    EXPECT_GT(Rms(loopHead), 0.5);
    // The wrapped part is the same note, continued: the loop's tail and head join up.
    const auto rendered = Render(tone, kRate);
    // The note starts at sample 19845 and 2205 samples fit before the end, so bus sample 100 holds
    // the note's sample 2305.
    EXPECT_FLOAT_EQ(loop.Samples()[100], rendered[kRate / 10 + 100]);

    // Starting before the bus drops the early part and keeps the rest in place.
    Bus early(kRate, 1.0);
    early.Mix(rendered, -0.1);
    EXPECT_FLOAT_EQ(early.Samples()[0], rendered[kRate / 10]);
}

TEST(SynthBus, AddMatchesRenderAndTheCacheReturnsOneRenderPerNote) {
    Tone tone = SteadyTone(Wave::Square, 300.0f, 0.2);
    tone.envelope = Envelope::Adsr(0.01f, 0.05f, 0.6f, 0.05f);
    tone.filter = Filter::LowPassSweep(4000.0f, 500.0f);
    tone.start = 0.1;
    Bus bus(kRate, 0.5);
    bus.Add(tone);
    const auto rendered = Render(tone, kRate);
    for (size_t i = 0; i < rendered.size(); i += 97)
        ASSERT_FLOAT_EQ(bus.Samples()[kRate / 10 + i], rendered[i]);

    RenderCache cache(kRate);
    const auto& first = cache.Get(tone);
    Tone later = tone;
    later.start = 3.0;
    // Compares addresses: the start time is not part of what the cache looks up, and the first
    // reference must stay valid through the second Get.
    EXPECT_EQ(&first, &cache.Get(later));
    EXPECT_EQ(first, rendered);
}

TEST(SynthBus, ArpeggioSpacesItsNotes) {
    Bus bus(kRate, 0.4);
    const std::array<float, 3> steps = {0, 4, 7};
    bus.AddArpeggio(SteadyTone(Wave::Sine, 440.0f, 0.05), steps, 0.1);
    auto energy = [&](double from, double to) {
        const auto& s = bus.Samples();
        return Rms(std::vector<float>(s.begin() + static_cast<long>(from * kRate),
                                      s.begin() + static_cast<long>(to * kRate)));
    };
    // Notes last 0.05 s and come every 0.1 s. The windows keep at least 0.001 s away from the
    // edges, so rounding to samples cannot pull in a neighbour.
    for (double at : {0.0, 0.1, 0.2}) {
        EXPECT_GT(energy(at + 0.01, at + 0.04), 0.5) << at;
        EXPECT_EQ(energy(at + 0.051, at + 0.099), 0.0) << at;
    }
}

TEST(SynthBus, LimiterBendsOnlyAboveTheKneeAndNeverPastFullScale) {
    Bus bus(kRate, 0.1);
    // A reference to the bus's own buffer, so s shows the limited samples afterwards while input
    // keeps a copy of the ramp from -4 to just under 4.
    auto& s = bus.Samples();
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = -4.0f + 8.0f * static_cast<float>(i) / static_cast<float>(s.size());
    const auto input = s;
    bus.SoftLimit(0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_LT(std::abs(s[i]), 1.0f);
        if (std::abs(input[i]) <= 0.7f) {
            ASSERT_FLOAT_EQ(s[i], input[i]);
        }
        // The ramp rises, so the output must never fall: the limiter may flatten loud parts but
        // not turn them over.
        if (i > 0) {
            ASSERT_GE(s[i], s[i - 1]);
        }
    }
}

TEST(SynthBus, MasterAndNormaliseSetThePeakAndLeaveSilenceAlone) {
    Bus bus(kRate, 0.5);
    bus.Add(SteadyTone(Wave::Saw, 220.0f, 0.5));
    for (float& x : bus.Samples()) x *= 3.0f;
    bus.Master(-3.0f);
    EXPECT_NEAR(bus.Peak(), DbToGain(-3.0f), 1e-4);
    bus.Normalise(-6.0f);
    EXPECT_NEAR(bus.Peak(), DbToGain(-6.0f), 1e-4);

    Bus silent(kRate, 0.5);
    // Silence has a peak of zero. Scaling by target over peak would divide by it and fill the bus
    // with NaN.
    silent.Master(-3.0f);
    silent.Normalise(-3.0f);
    EXPECT_EQ(silent.Peak(), 0.0f);
    EXPECT_TRUE(
        std::all_of(silent.Samples().begin(), silent.Samples().end(), [](float x) { return x == 0.0f; }));
}

TEST(SynthBus, FadedClipStartsAndEndsOnSilence) {
    Bus bus(kRate, 0.2);
    NoiseBurst burst;
    burst.length = 0.2;
    burst.envelope = Envelope::Adsr(0.0f, 0.0f, 1.0f, 0.0f);
    bus.Add(burst);
    bus.FadeEdges(0.002, 0.008);
    EXPECT_EQ(bus.Samples().front(), 0.0f);
    EXPECT_EQ(bus.Samples().back(), 0.0f);
}

TEST(SynthBus, ToClipRoundsClampsAndSilencesNaN) {
    Bus bus(kRate, 0.0);
    bus.Samples() = {0.0f,
                     0.25f,
                     -0.25f,
                     1.0f,
                     -1.0f,
                     2.0f,
                     -7.0f,
                     std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()};
    const ClipData clip = bus.ToClip("probe");
    EXPECT_EQ(clip.name, "probe");
    EXPECT_EQ(clip.sampleRate, kRate);
    EXPECT_EQ(clip.channels, 1);
    // Full scale is 32767 on both sides: 0.25 x 32767 = 8191.75 rounds to 8192, and -1 becomes
    // -32767, not -32768. NaN turns into 0.
    EXPECT_EQ(clip.samples, (std::vector<int16_t>{0, 8192, -8192, 32767, -32767, 32767, -32767, 0, 32767}));
    EXPECT_FLOAT_EQ(bus.Peak(), std::numeric_limits<float>::infinity());
}

TEST(SynthBus, NonsenseSizesAndTimesGiveSilenceNotACrash) {
    Bus empty(0, -1.0);
    empty.Add(SteadyTone(Wave::Sine, 440.0f));
    empty.Master(-3.0f);
    EXPECT_TRUE(empty.Samples().empty());
    EXPECT_TRUE(empty.ToClip("x").samples.empty());

    // An empty loop is a case of its own: a position cannot be wrapped round a length of zero.
    Bus loop(kRate, 0.0, true);
    loop.Add(SteadyTone(Wave::Sine, 440.0f));
    EXPECT_TRUE(loop.Samples().empty());

    Bus bus(kRate, 0.1);
    Tone tone = SteadyTone(Wave::Sine, 440.0f);
    // A NaN start, a start after the 0.1 s bus has ended and a negative length must each add
    // nothing.
    tone.start = std::numeric_limits<double>::quiet_NaN();
    bus.Add(tone);
    tone.start = 5.0;
    bus.Add(tone);
    tone.start = 0.0;
    tone.length = -1.0;
    bus.Add(tone);
    EXPECT_EQ(bus.Peak(), 0.0f);
    EXPECT_TRUE(Render(tone, kRate).empty());

    // Absurd lengths are cut down with one error rather than exhausting memory.
    LogCapture log;
    Bus huge(1, 1e12);
    EXPECT_EQ(huge.Samples().size(), 600u);
    EXPECT_EQ(log.Errors().size(), 1u);
    // The rate is capped as well. At 0.001 s the bus stays short even at 384000 Hz, about 384
    // samples.
    EXPECT_EQ(Bus(2'000'000'000, 0.001).SampleRate(), 384000);
}

}  // namespace
}  // namespace ff::synth
