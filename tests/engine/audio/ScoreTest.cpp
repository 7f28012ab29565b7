/*
 * Checks that a score renders to exactly the samples that the same calls give on a Bus, and that
 * its key tells different definitions apart. Beep and Hiss build the notes, and Sample strings
 * them into one score, with a hook for extra steps. The render test repeats Sample's steps by hand
 * on a Bus and a RenderCache, so the two lists must be changed together and keep the same order.
 * The key test uses the hook to build scores that differ in one value.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/Score.h"

namespace ff::synth {
namespace {

constexpr int kRate = 22050;

Tone Beep(double start, float hz) {
    Tone t;
    t.start = start;
    t.length = 0.12;
    t.wave = Wave::Square;
    t.duty = 0.3f;
    t.pitch = Pitch::Sweep(hz, hz * 1.5f);
    t.envelope = Envelope::Adsr(0.01f, 0.03f, 0.6f, 0.04f);
    t.filter = Filter::LowPassSweep(3000.0f, 800.0f);
    t.gain = 0.6f;
    return t;
}

// The fixed seed makes the noise repeat from one call to the next. Without it the sample
// comparison could not hold.
NoiseBurst Hiss(double start) {
    NoiseBurst b;
    b.start = start;
    b.length = 0.05;
    b.colour = NoiseColour::Pink;
    b.envelope = Envelope::Decay(0.001f, 0.01f);
    b.filter = Filter::Band(400.0f, 5000.0f);
    b.gain = 0.4f;
    b.seed = 9;
    return b;
}

// Every kind of step, on a looping bus so the late notes wrap round.
Score Sample(const std::function<void(Score&)>& change = {}) {
    // The bus lasts 0.3 s, so the beep at 0.25 s, 0.12 s long, runs 0.07 s past the end and comes
    // back at the start.
    Score s("Sample", kRate, 0.3, true);
    const std::array<float, 3> major = {0.0f, 4.0f, 7.0f};
    s.Add(Beep(0.0, 440.0f));
    s.Add(Hiss(0.05));
    s.AddChord(Beep(0.1, 330.0f), major);
    s.AddArpeggio(Beep(0.15, 220.0f), major, 0.04);
    s.Play(Beep(0.25, 550.0f));
    s.Play(Hiss(0.26));
    s.Play(Beep(0.25, 550.0f));
    // An empty std::function tests false and would throw if called. The extra steps go in before
    // the fades and level steps, so those act on them too.
    if (change) change(s);
    s.FadeEdges(0.002, 0.008);
    s.SoftLimit(0.7f);
    s.Master(-3.0f);
    s.Normalise(-4.0f);
    return s;
}

TEST(ScoreTest, RenderingAScoreGivesTheSamplesOfTheSameBusCalls) {
    Bus bus(kRate, 0.3, true);
    RenderCache cache(kRate);
    const std::array<float, 3> major = {0.0f, 4.0f, 7.0f};
    bus.Add(Beep(0.0, 440.0f));
    bus.Add(Hiss(0.05));
    bus.AddChord(Beep(0.1, 330.0f), major);
    bus.AddArpeggio(Beep(0.15, 220.0f), major, 0.04);
    // A cached render begins with the note itself and holds no lead-in, so the start time has to
    // be given to Mix as well.
    bus.Mix(cache.Get(Beep(0.25, 550.0f)), 0.25);
    bus.Mix(cache.Get(Hiss(0.26)), 0.26);
    bus.Mix(cache.Get(Beep(0.25, 550.0f)), 0.25);
    bus.FadeEdges(0.002, 0.008);
    bus.SoftLimit(0.7f);
    bus.Master(-3.0f);
    bus.Normalise(-4.0f);
    const ClipData want = bus.ToClip("Sample");

    const ClipData got = Sample().Render();
    EXPECT_EQ(got.name, "Sample");
    EXPECT_EQ(got.sampleRate, want.sampleRate);
    EXPECT_EQ(got.samples, want.samples);
}

// The key stands for the definition: the same one gives the same key, and any value of it, changed by
// the least step a float can take, gives another.
TEST(ScoreTest, TheKeyChangesWithEveryValueOfTheDefinition) {
    EXPECT_EQ(Sample().Key(), Sample().Key());
    // Steps one float upwards: the target 2x + 1 lies above x for any x over -1. From 0.6 it aims
    // at 2.2, and from 0 at 1, which gives the smallest positive float.
    auto nudge = [](float x) { return std::nextafter(x, 2.0f * x + 1.0f); };
    // Copies change into the returned closure because the argument is a temporary that is gone by
    // the time the key is asked for. The inner lambda may capture by reference, as it is used up
    // before the closure returns.
    auto withTone = [](const std::function<void(Tone&)>& change) {
        return [change] {
            return Sample([&](Score& s) {
                       Tone t = Beep(0.0, 440.0f);
                       change(t);
                       s.Add(t);
                   })
                .Key();
        };
    };
    auto withBurst = [](const std::function<void(NoiseBurst&)>& change) {
        return [change] {
            return Sample([&](Score& s) {
                       NoiseBurst b = Hiss(0.0);
                       change(b);
                       s.Add(b);
                   })
                .Key();
        };
    };
    struct Case {
        const char* what;
        std::function<uint64_t()> key;
    };
    const Case cases[] = {
        {"as made", [] { return Sample().Key(); }},
        // An empty score, then one with one thing about its bus changed.
        {"empty", [] { return Score("Sample", kRate, 0.3, true).Key(); }},
        {"another name", [] { return Score("Sample2", kRate, 0.3, true).Key(); }},
        {"another rate", [] { return Score("Sample", kRate + 1, 0.3, true).Key(); }},
        {"another length", [] { return Score("Sample", kRate, std::nextafter(0.3, 1.0), true).Key(); }},
        {"not looping", [] { return Score("Sample", kRate, 0.3, false).Key(); }},
        // One step more, then the same step with one value changed.
        {"a tone more", withTone([](Tone&) {})},
        {"its start", withTone([](Tone& t) { t.start = std::nextafter(t.start, 1.0); })},
        {"its gain", withTone([&](Tone& t) { t.gain = nudge(t.gain); })},
        {"its duty", withTone([&](Tone& t) { t.duty = nudge(t.duty); })},
        {"its wave", withTone([](Tone& t) { t.wave = Wave::Saw; })},
        {"its sweep", withTone([](Tone& t) { t.pitch.shape = SweepShape::Linear; })},
        {"its vibrato", withTone([&](Tone& t) { t.pitch.vibratoDepth = nudge(0.0f); })},
        {"its release", withTone([&](Tone& t) { t.envelope.release = nudge(t.envelope.release); })},
        {"its high-pass", withTone([&](Tone& t) { t.filter.highPass = nudge(t.filter.highPass); })},
        {"a burst more", withBurst([](NoiseBurst&) {})},
        {"its seed", withBurst([](NoiseBurst& b) { b.seed += 1; })},
        {"its colour", withBurst([](NoiseBurst& b) { b.colour = NoiseColour::White; })},
        {"the tone played, not added",
         [] { return Sample([](Score& s) { s.Play(Beep(0.0, 440.0f)); }).Key(); }},
    };
    std::vector<std::pair<const char*, uint64_t>> seen;
    for (const Case& c : cases) {
        const uint64_t key = c.key();
        // Checks the new key against all earlier ones, which makes 171 pairs for the 19 cases.
        // Both labels are printed, so a clash names its two definitions.
        for (const auto& [what, other] : seen) EXPECT_NE(key, other) << c.what << " and " << what;
        seen.emplace_back(c.what, key);
    }
}

}  // namespace
}  // namespace ff::synth
