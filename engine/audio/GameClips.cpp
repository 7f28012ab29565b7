/*
 * Builds the game's background tune and sound effects from code and turns them into PCM clips.
 * Each clip function fills a Score with tones from Note and bursts from Noise; effects then pass
 * through FinishEffect, while tune::Build masters its own. GameClipScores gathers the scores in
 * the order of kNames, and LoadGameClips walks that list, taking each clip from the cache when it
 * can and rendering it otherwise. Clips come back in that same order on both paths. A new clip
 * therefore needs its function, its name in kNames and its push_back at the matching position.
 */
#include "engine/audio/GameClips.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

using synth::Envelope;
using synth::Filter;
using synth::NoiseBurst;
using synth::NoiseColour;
using synth::NoteHz;
using synth::Pitch;
using synth::Score;
using synth::SweepShape;
using synth::Tone;
using synth::Wave;

// Sampling at 22050 Hz can carry nothing above 11025 Hz, which is why the filter bands in these
// scores stop at 10000 or lower.
constexpr int kRate = 22050;
// As amplitude, -3 dB is about 0.71 and the tune's -10 dB about 0.32, so the tune's peak target is
// a little under half that of the effects.
constexpr float kEffectPeakDb = -3.0f;
// The tune runs under everything for minutes; it stays well below the effects.
constexpr float kTunePeakDb = -10.0f;
// The order matches the push_back calls in GameClipScores, and each string matches the name given
// to the Score in that clip's function. The compiler checks neither. The size is written out, so
// an extra name without a larger count does not compile, while a larger count without a name
// leaves an empty entry at the end.
constexpr std::array<std::string_view, 21> kNames = {"Background",
                                                     "Click",
                                                     "PlayButton",
                                                     "CannonFire",
                                                     "CannonGiantFire",
                                                     "FortCapture",
                                                     "CoinReward",
                                                     "CoinCollectImpact",
                                                     "DestroyCastle",
                                                     "CastleBlast",
                                                     "Countdown",
                                                     "Win",
                                                     "Lose",
                                                     "Attack",
                                                     "CoinCounter",
                                                     "Arrow",
                                                     "Diamond",
                                                     "FightBurst",
                                                     "CoinCollect",
                                                     "Warning",
                                                     "PartBuilt"};

// Repeatable scatter for showers and debris, so every start builds the same clips.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : _state(seed) {}
    // Steps a linear congruential generator that wraps modulo 2^32, then keeps the upper 24 bits,
    // which a float holds exactly. Dividing by 2^24 gives a value from 0 up to but not including
    // 1. With seed 42 the first state is 42 * 1664525 + 1013904223 = 1083814273, shifted down to
    // 4233649, which returns about 0.252.
    float Next() {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<float>(_state >> 8) / 16777216.0f;
    }
    // Takes one draw and scales it linearly: a draw of 0.5 between 0.02 and 0.04 gives 0.03. Each
    // call moves the state on, so adding a call changes all the later values of the same Scatter.
    float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    // The whole state is this one word, so two Scatters with the same seed give the same sequence.
    // Unsigned overflow is defined to wrap, which Next relies on.
    uint32_t _state;
};

// Last step of each effect. It takes over the caller's score, so callers return the result and
// leave their moved-from bus alone. The fades, 2 ms in and 8 ms out, keep a clip from starting or
// stopping on a jump in the waveform, which would be heard as a click. The tune does not come
// through here, because a fade at its ends would be heard as a dip each time it repeats.
Score FinishEffect(Score&& bus) {
    bus.FadeEdges(0.002, 0.008);
    bus.Master(kEffectPeakDb);
    return std::move(bus);
}

// Start and length are both seconds and both double, so swapping them compiles without a word.
// Filter and duty come last with defaults, because many tones leave them alone; a caller that
// wants another duty has to spell out the filter as well.
Tone Note(double start, double length, Wave wave, Pitch pitch, Envelope envelope, float gain,
          Filter filter = {}, float duty = 0.5f) {
    return Tone{.start = start,
                .length = length,
                .wave = wave,
                .duty = duty,
                .pitch = pitch,
                .envelope = envelope,
                .filter = filter,
                .gain = gain};
}

// The filter has no default here, so each burst has to say which part of the spectrum it keeps.
// The seed is the caller's choice: layers that sound together in a clip take different ones so
// their noise is not the same signal twice.
NoiseBurst Noise(double start, double length, NoiseColour colour, Envelope envelope, float gain,
                 Filter filter, uint32_t seed) {
    return NoiseBurst{.start = start,
                      .length = length,
                      .colour = colour,
                      .envelope = envelope,
                      .filter = filter,
                      .gain = gain,
                      .seed = seed};
}

// A falling sine gives the click its body and a shorter noise burst, centred higher, gives it the
// edge. The whole clip lasts 50 ms.
Score Click() {
    Score bus("Click", kRate, 0.05);
    bus.Add(Note(0.0, 0.05, Wave::Sine, Pitch::Sweep(2200, 1700), Envelope::Decay(0.0005f, 0.006f), 0.7f));
    bus.Add(Noise(0.0, 0.02, NoiseColour::White, Envelope::Decay(0.0003f, 0.003f), 0.35f,
                  Filter::Band(3000, 8000), 11));
    return FinishEffect(std::move(bus));
}

// Two notes, each a filtered narrow square for brightness over a louder triangle for body. The
// second starts at 0.08 s while the first runs to 0.09 s, so they overlap by 10 ms and no gap is
// heard. It also slides up a semitone, from 83 to 84, and ends exactly at the clip's 0.32 s.
Score PlayButton() {
    Score bus("PlayButton", kRate, 0.32);
    const auto first = Envelope::Adsr(0.003f, 0.04f, 0.6f, 0.03f);
    const auto second = Envelope::Adsr(0.003f, 0.08f, 0.5f, 0.12f);
    bus.Add(
        Note(0.0, 0.09, Wave::Square, Pitch::Steady(NoteHz(79)), first, 0.3f, Filter::LowPass(3500), 0.25f));
    bus.Add(Note(0.0, 0.09, Wave::Triangle, Pitch::Steady(NoteHz(79)), first, 0.6f));
    bus.Add(Note(0.08, 0.24, Wave::Square, Pitch::Sweep(NoteHz(83), NoteHz(84)), second, 0.3f,
                 Filter::LowPass(3500), 0.25f));
    bus.Add(Note(0.08, 0.24, Wave::Triangle, Pitch::Sweep(NoteHz(83), NoteHz(84)), second, 0.6f));
    return FinishEffect(std::move(bus));
}

// Plays several times a second: kept short, round and low so a volley never turns into a buzz.
Score CannonFire() {
    Score bus("CannonFire", kRate, 0.15);
    bus.Add(Note(0.0, 0.15, Wave::Sine, Pitch::Sweep(190, 55), Envelope::Decay(0.002f, 0.035f), 1.0f));
    bus.Add(Note(0.0, 0.05, Wave::Triangle, Pitch::Sweep(420, 150), Envelope::Decay(0.001f, 0.01f), 0.3f));
    bus.Add(Noise(0.0, 0.06, NoiseColour::Pink, Envelope::Decay(0.001f, 0.012f), 0.5f,
                  Filter::LowPassSweep(2500, 600), 21));
    return FinishEffect(std::move(bus));
}

// The same recipe as CannonFire, stretched to 0.8 s and pitched lower, with longer decays. The
// second noise layer lasts only 40 ms and supplies the crack at the front that the deep layers
// lack.
Score CannonGiantFire() {
    Score bus("CannonGiantFire", kRate, 0.8);
    bus.Add(Note(0.0, 0.8, Wave::Sine, Pitch::Sweep(140, 32), Envelope::Decay(0.003f, 0.18f), 1.0f));
    bus.Add(Note(0.0, 0.8, Wave::Triangle, Pitch::Sweep(70, 30), Envelope::Decay(0.005f, 0.25f), 0.5f));
    bus.Add(Noise(0.0, 0.8, NoiseColour::Pink, Envelope::Decay(0.002f, 0.12f), 0.9f,
                  Filter::LowPassSweep(3000, 150), 31));
    bus.Add(Noise(0.0, 0.04, NoiseColour::White, Envelope::Decay(0.0005f, 0.01f), 0.4f,
                  Filter::Band(1500, 6000), 32));
    return FinishEffect(std::move(bus));
}

Score FortCapture() {
    Score bus("FortCapture", kRate, 1.6);
    bus.Add(Noise(0.0, 1.3, NoiseColour::Pink, Envelope::Adsr(0.02f, 0.3f, 0.6f, 0.5f), 0.8f,
                  Filter::LowPassSweep(500, 120), 41));
    bus.Add(Note(0.0, 0.5, Wave::Sine, Pitch::Sweep(80, 40), Envelope::Decay(0.005f, 0.15f), 0.6f));
    // Stones tumbling: short gritty bursts, thinning out.
    Scatter scatter(42);
    for (uint32_t i = 0; i < 14; ++i) {
        // A power above 1 pulls the draws towards zero, so the bursts crowd the beginning and thin
        // out. The first draw of about 0.252 becomes 0.167 s. Starts stay below 1.0 s, so the last
        // possible stone ends by 1.08 s, well inside the clip.
        const double at = 1.0 * std::pow(scatter.Next(), 1.3f);
        bus.Add(Noise(at, 0.08, NoiseColour::Pink, Envelope::Decay(0.001f, scatter.Between(0.02f, 0.04f)),
                      scatter.Between(0.3f, 0.6f), Filter::LowPassSweep(1500, 400), 100 + i));
    }
    // The triumphant blip: a quick rising major arpeggio that lands on a held top note.
    const std::array<float, 3> climb = {0, 4, 7};
    const auto blip = Envelope::Decay(0.002f, 0.06f);
    bus.AddArpeggio(
        Note(0.75, 0.12, Wave::Square, Pitch::Steady(NoteHz(84)), blip, 0.3f, Filter::LowPass(5000), 0.25f),
        climb, 0.07);
    bus.AddArpeggio(Note(0.75, 0.12, Wave::Triangle, Pitch::Steady(NoteHz(84)), blip, 0.35f), climb, 0.07);
    const auto hold = Envelope::Adsr(0.004f, 0.1f, 0.6f, 0.3f);
    // The blips start at 0.75, 0.82 and 0.89 s, so 0.96 is the next step of 0.07 s. Note 96 is an
    // octave above the arpeggio's root of 84, which completes the climb. Moving the arpeggio or
    // changing its step means moving this start too.
    bus.Add(
        Note(0.96, 0.6, Wave::Square, Pitch::Steady(NoteHz(96)), hold, 0.25f, Filter::LowPass(5000), 0.25f));
    bus.Add(Note(0.96, 0.6, Wave::Triangle, Pitch::Steady(NoteHz(96)), hold, 0.35f));
    return FinishEffect(std::move(bus));
}

Score CoinReward() {
    Score bus("CoinReward", kRate, 1.3);
    // Pings on a major pentatonic so any overlap still sounds sweet.
    const std::array<float, 7> notes = {88, 91, 93, 96, 98, 100, 103};
    Scatter scatter(7);
    for (int i = 0; i < 28; ++i) {
        // Bunches the coins early: a draw of 0.5 lands at 0.9 * 0.354 = 0.32 s, so about half of
        // them fall in the first third of the shower. The latest start is under 0.9 s and the ping
        // lasts 0.25 s, which fits the 1.3 s clip.
        const double at = 0.9 * std::pow(scatter.Next(), 1.5f);
        // The draw is below 1, so the index runs from 0 to 6; the modulo would turn a product
        // rounded up to 7 into 0 instead of reading past the array. Position, note, gain and ring
        // are drawn in separate statements, which fixes the order in which they use up the
        // sequence.
        const float hz = NoteHz(notes[static_cast<size_t>(scatter.Next() * notes.size()) % notes.size()]);
        const float gain = scatter.Between(0.25f, 0.45f);
        const float ring = scatter.Between(0.05f, 0.08f);
        bus.Add(Note(at, 0.25, Wave::Sine, Pitch::Steady(hz), Envelope::Decay(0.001f, ring), gain));
        // An overtone at 2.76 times the pitch is not a whole multiple, and such partials are what
        // make a ring sound like metal. It is quieter and dies away three times as fast as the
        // main ping.
        bus.Add(Note(at, 0.12, Wave::Sine, Pitch::Steady(hz * 2.76f), Envelope::Decay(0.001f, ring / 3),
                     gain * 0.3f));
    }
    bus.Add(Noise(0.0, 1.2, NoiseColour::White, Envelope::Adsr(0.05f, 0.3f, 0.3f, 0.6f), 0.08f,
                  Filter::Band(6000, 9000), 51));
    return FinishEffect(std::move(bus));
}

// One coin instead of a shower: a fundamental, its octave and the same 2.76 partial as CoinReward,
// each higher layer shorter and quieter than the one below. The 10 ms noise burst is the contact.
Score CoinCollectImpact() {
    Score bus("CoinCollectImpact", kRate, 0.45);
    const float hz = NoteHz(91);
    bus.Add(Note(0.0, 0.45, Wave::Sine, Pitch::Steady(hz), Envelope::Decay(0.001f, 0.12f), 0.7f));
    bus.Add(Note(0.0, 0.3, Wave::Sine, Pitch::Steady(hz * 2.0f), Envelope::Decay(0.001f, 0.06f), 0.3f));
    bus.Add(Note(0.0, 0.2, Wave::Sine, Pitch::Steady(hz * 2.76f), Envelope::Decay(0.001f, 0.03f), 0.2f));
    bus.Add(Noise(0.0, 0.01, NoiseColour::White, Envelope::Decay(0.0002f, 0.002f), 0.2f,
                  Filter::Band(4000, 9000), 61));
    return FinishEffect(std::move(bus));
}

Score DestroyCastle() {
    Score bus("DestroyCastle", kRate, 1.5);
    // A snare roll that speeds up into a big hit, under a two-note horn call.
    double at = 0.0;
    double gap = 0.11;
    uint32_t seed = 70;
    // Starts fall at 0, 0.11, 0.209, 0.298 s and so on, 14 strokes in all, the last near 0.876 s.
    // That leaves a short breath before the big hit at 0.95 s. The swell rises from 0.25 to about
    // 0.49 over the roll.
    while (at < 0.9) {
        const float swell = static_cast<float>(0.25 + 0.25 * at / 0.9);
        bus.Add(Noise(at, 0.12, NoiseColour::White, Envelope::Decay(0.001f, 0.035f), swell,
                      Filter::Band(700, 5000), seed++));
        bus.Add(Note(at, 0.1, Wave::Triangle, Pitch::Sweep(200, 170), Envelope::Decay(0.001f, 0.03f),
                     swell * 0.6f));
        at += gap;
        // Each gap is a tenth shorter than the one before, down to a floor of 50 ms, reached after
        // the eighth stroke. The floor holds the roll at 20 strokes a second so it does not blur
        // into a tone.
        gap = std::max(0.05, gap * 0.9);
    }
    bus.Add(Note(0.95, 0.5, Wave::Sine, Pitch::Sweep(110, 50), Envelope::Decay(0.003f, 0.15f), 0.8f));
    bus.Add(Noise(0.95, 0.5, NoiseColour::White, Envelope::Decay(0.002f, 0.2f), 0.25f,
                  Filter::Band(3000, 9000), 79));
    const auto horn = Envelope::Adsr(0.06f, 0.1f, 0.8f, 0.25f);
    const auto brass = Filter::LowPassSweep(900, 1800);
    // Each horn note is played twice, a tenth of a semitone apart, and the slow beating between
    // the copies makes it sound like more than one player. The first note slides up to 55 and ends
    // at 0.5 s, exactly where the second starts.
    for (float detune : {-0.05f, 0.05f}) {
        Pitch low = Pitch::Sweep(NoteHz(54 + detune), NoteHz(55 + detune));
        Pitch high = Pitch::Steady(NoteHz(60 + detune));
        high.vibratoHz = 5.0f;
        high.vibratoDepth = 0.008f;
        bus.Add(Note(0.0, 0.5, Wave::Saw, low, horn, 0.3f, brass));
        bus.Add(Note(0.5, 1.0, Wave::Saw, high, horn, 0.3f, brass));
    }
    bus.Add(Note(0.5, 1.0, Wave::Square, Pitch::Steady(NoteHz(48)), horn, 0.15f, Filter::LowPass(800)));
    return FinishEffect(std::move(bus));
}

Score CastleBlast() {
    Score bus("CastleBlast", kRate, 2.0);
    bus.Add(Noise(0.0, 2.0, NoiseColour::Pink, Envelope::Decay(0.002f, 0.45f), 1.0f,
                  Filter::LowPassSweep(4000, 120), 81));
    bus.Add(Noise(0.0, 0.15, NoiseColour::White, Envelope::Decay(0.0005f, 0.03f), 0.6f,
                  Filter::Band(1000, 8000), 82));
    bus.Add(Note(0.0, 1.5, Wave::Sine, Pitch::Sweep(100, 28), Envelope::Decay(0.004f, 0.35f), 0.9f));
    bus.Add(Noise(0.0, 1.9, NoiseColour::Pink, Envelope::Adsr(0.1f, 0.5f, 0.4f, 1.0f), 0.5f,
                  Filter::LowPass(300), 83));
    Scatter scatter(84);
    // Debris spread evenly between 0.2 and 1.3 s, after the first crack has passed. The bursts
    // last 60 ms, so they all end before 1.4 s and leave the rumble to close the clip alone.
    for (uint32_t i = 0; i < 10; ++i) {
        bus.Add(Noise(scatter.Between(0.2f, 1.3f), 0.06, NoiseColour::White, Envelope::Decay(0.001f, 0.015f),
                      scatter.Between(0.2f, 0.35f), Filter::LowPass(2500), 200 + i));
    }
    return FinishEffect(std::move(bus));
}

Score Countdown() {
    Score bus("Countdown", kRate, 0.25);
    const auto beep = Envelope::Adsr(0.004f, 0.05f, 0.8f, 0.06f);
    bus.Add(Note(0.0, 0.22, Wave::Sine, Pitch::Steady(NoteHz(83)), beep, 0.8f));
    // The quiet filtered square adds overtones to the plain sine at the same pitch, which helps
    // the beep carry on small speakers.
    bus.Add(Note(0.0, 0.22, Wave::Square, Pitch::Steady(NoteHz(83)), beep, 0.15f, Filter::LowPass(3000)));
    return FinishEffect(std::move(bus));
}

Score Win() {
    Score bus("Win", kRate, 2.0);
    struct Step {
        double at, length;
        float note;
    };
    const std::array<Step, 6> tune = {{{0.0, 0.12, 72},
                                       {0.13, 0.12, 76},
                                       {0.26, 0.12, 79},
                                       {0.39, 0.25, 84},
                                       {0.66, 0.12, 79},
                                       {0.8, 1.2, 84}}};
    for (const Step& s : tune) {
        // The release is a third of the note, at most 0.4 s, so short notes still have time to
        // sound: 0.04 s for the 0.12 s notes and 0.4 s for the closing 1.2 s one.
        const auto env = Envelope::Adsr(0.008f, 0.08f, 0.7f, std::min(0.4, s.length / 3));
        Pitch pitch = Pitch::Steady(NoteHz(s.note));
        // Only the closing note is longer than a second, so it alone gets vibrato. The chord, the
        // low thump and the shimmer below all start with it at 0.8 s; a change to the tune's
        // timing has to move them as well.
        if (s.length > 1.0) {
            pitch.vibratoHz = 5.5f;
            pitch.vibratoDepth = 0.006f;
        }
        bus.Add(Note(s.at, s.length, Wave::Square, pitch, env, 0.3f, Filter::LowPass(4000), 0.25f));
        bus.Add(Note(s.at, s.length, Wave::Triangle, pitch, env, 0.45f));
    }
    const std::array<float, 3> major = {0, 4, 7};
    bus.AddChord(Note(0.8, 1.2, Wave::Saw, Pitch::Steady(NoteHz(60)), Envelope::Adsr(0.02f, 0.2f, 0.6f, 0.5f),
                      0.45f, Filter::LowPass(2000)),
                 major);
    bus.Add(Note(0.8, 0.3, Wave::Sine, Pitch::Sweep(120, 50), Envelope::Decay(0.002f, 0.07f), 0.6f));
    bus.Add(Noise(0.8, 1.2, NoiseColour::White, Envelope::Decay(0.002f, 0.4f), 0.15f,
                  Filter::Band(5000, 9500), 91));
    return FinishEffect(std::move(bus));
}

Score Lose() {
    Score bus("Lose", kRate, 1.6);
    // Four notes sliding down by semitones, the last one held and wobbling: the classic let-down.
    const std::array<float, 4> notes = {67, 66, 65, 64};
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        // Notes start every 0.32 s and the first three last 0.3 s, leaving a 20 ms gap between
        // them. The fourth starts at 0.96 s and ends at 1.58 s, just inside the 1.6 s clip.
        const double at = 0.32 * static_cast<double>(i);
        const double length = last ? 0.62 : 0.3;
        const float hz = NoteHz(notes[i]);
        // Each note sags to 0.985 of its pitch, about a quarter of a semitone, which is less than
        // the step to the next note, so the line keeps falling.
        Pitch pitch = Pitch::Sweep(hz, hz * 0.985f);
        if (last) {
            pitch.vibratoHz = 6.0f;
            pitch.vibratoDepth = 0.02f;
        }
        const auto env = Envelope::Adsr(0.03f, 0.1f, 0.8f, last ? 0.25f : 0.08f);
        bus.Add(Note(at, length, Wave::Triangle, pitch, env, 0.6f));
        bus.Add(Note(at, length, Wave::Square, pitch, env, 0.3f, Filter::LowPass(1200)));
    }
    return FinishEffect(std::move(bus));
}

// An enemy is close to the cannon: a high-low blip played twice, bright and square, so it cuts through a
// battle's shots and fights and sounds like nothing the game rewards with.
Score Warning() {
    Score bus("Warning", kRate, 0.56);
    const auto blip = Envelope::Adsr(0.003f, 0.03f, 0.8f, 0.03f);
    for (int i = 0; i < 2; ++i) {
        const double at = 0.28 * i;
        // The offsets place the four blips at 0, 0.13, 0.28 and 0.41 s. The last ends at 0.53 s,
        // inside the 0.56 s clip.
        for (auto [offset, note] : {std::pair{0.0, 88.0f}, std::pair{0.13, 81.0f}}) {
            const Pitch pitch = Pitch::Steady(NoteHz(note));
            bus.Add(Note(at + offset, 0.12, Wave::Square, pitch, blip, 0.35f, Filter::LowPass(5000), 0.5f));
            bus.Add(Note(at + offset, 0.12, Wave::Triangle, pitch, blip, 0.45f));
        }
    }
    return FinishEffect(std::move(bus));
}

Score Attack() {
    Score bus("Attack", kRate, 0.35);
    bus.Add(Note(0.0, 0.35, Wave::Sine, Pitch::Sweep(170, 55), Envelope::Decay(0.002f, 0.07f), 1.0f));
    bus.Add(Note(0.0, 0.12, Wave::Triangle, Pitch::Sweep(300, 120), Envelope::Decay(0.001f, 0.03f), 0.3f));
    bus.Add(Noise(0.0, 0.08, NoiseColour::White, Envelope::Decay(0.0005f, 0.02f), 0.5f,
                  Filter::Band(1000, 6000), 101));
    return FinishEffect(std::move(bus));
}

Score CoinCounter() {
    Score bus("CoinCounter", kRate, 0.8);
    constexpr int kTicks = 13;
    for (int i = 0; i < kTicks; ++i) {
        const double at = 0.055 * i;
        // Dividing by kTicks - 1 makes the last tick land on the full rise: 1800 Hz at i = 0, 2200
        // at i = 6 and 2600 at i = 12. The last tick starts at 0.66 s, so more ticks or a wider
        // spacing would run into the ding at 0.72 s.
        const float hz = 1800.0f + 800.0f * static_cast<float>(i) / (kTicks - 1);
        const auto tick = Envelope::Decay(0.0005f, 0.012f);
        bus.Add(Note(at, 0.04, Wave::Sine, Pitch::Steady(hz), tick, 0.5f));
        bus.Add(Note(at, 0.04, Wave::Sine, Pitch::Steady(hz * 1.5f), tick, 0.25f));
        bus.Add(Noise(at, 0.01, NoiseColour::White, Envelope::Decay(0.0002f, 0.002f), 0.15f,
                      Filter::Band(5000, 9500), 300 + static_cast<uint32_t>(i)));
    }
    // The count lands on a short ding.
    bus.Add(Note(0.72, 0.08, Wave::Sine, Pitch::Steady(NoteHz(96)), Envelope::Decay(0.001f, 0.03f), 0.5f));
    return FinishEffect(std::move(bus));
}

Score Arrow() {
    Score bus("Arrow", kRate, 0.35);
    // The filter is filled in field by field because the whoosh needs a moving low pass and a
    // fixed high pass together. The cutoff opens from 800 to 4000 Hz while the faint sine below
    // falls, and the slow attack makes the sound swell as if passing by.
    bus.Add(Noise(0.0, 0.35, NoiseColour::White, Envelope::Adsr(0.15f, 0.05f, 0.8f, 0.15f), 1.0f,
                  Filter{.lowPassFrom = 800, .lowPassTo = 4000, .highPass = 500}, 111));
    bus.Add(Note(0.0, 0.35, Wave::Sine, Pitch::Sweep(1200, 700, SweepShape::Linear),
                 Envelope::Adsr(0.12f, 0.05f, 0.7f, 0.15f), 0.08f));
    return FinishEffect(std::move(bus));
}

Score Diamond() {
    Score bus("Diamond", kRate, 1.0);
    const std::array<float, 4> sparkle = {0, 4, 7, 12};
    bus.AddArpeggio(
        Note(0.0, 0.7, Wave::Sine, Pitch::Steady(NoteHz(96)), Envelope::Decay(0.001f, 0.25f), 0.5f), sparkle,
        0.06);
    // The same four steps an octave higher and at the same spacing, so each of these notes strikes
    // together with one from the first arpeggio and brightens it.
    bus.AddArpeggio(
        Note(0.0, 0.4, Wave::Sine, Pitch::Steady(NoteHz(108)), Envelope::Decay(0.001f, 0.1f), 0.15f), sparkle,
        0.06);
    bus.Add(Noise(0.0, 0.8, NoiseColour::White, Envelope::Decay(0.01f, 0.2f), 0.05f, Filter::Band(7000, 9500),
                  121));
    return FinishEffect(std::move(bus));
}

Score FightBurst() {
    Score bus("FightBurst", kRate, 0.25);
    // Hit times and weights are read by the same index, so both arrays must keep the same length.
    // The uneven spacing, 50 ms then 60 ms, keeps the three thuds from sounding mechanical.
    const std::array<double, 3> hits = {0.0, 0.05, 0.11};
    const std::array<float, 3> weight = {0.9f, 0.6f, 0.8f};
    for (size_t i = 0; i < hits.size(); ++i) {
        bus.Add(Note(hits[i], 0.12, Wave::Sine, Pitch::Sweep(150, 60), Envelope::Decay(0.001f, 0.03f),
                     weight[i]));
        bus.Add(Noise(hits[i], 0.05, NoiseColour::Pink, Envelope::Decay(0.0005f, 0.015f), weight[i] * 0.6f,
                      Filter::LowPass(3000), 131 + static_cast<uint32_t>(i)));
    }
    bus.Add(Note(0.14, 0.06, Wave::Sine, Pitch::Sweep(300, 900), Envelope::Decay(0.001f, 0.02f), 0.35f));
    return FinishEffect(std::move(bus));
}

// Two notes without a gap: the first ends at 0.07 s, where the second starts five semitones higher
// and rings out to the end of the clip.
Score CoinCollect() {
    Score bus("CoinCollect", kRate, 0.3);
    const auto first = Envelope::Adsr(0.002f, 0.03f, 0.8f, 0.01f);
    const auto second = Envelope::Decay(0.002f, 0.09f);
    bus.Add(Note(0.0, 0.07, Wave::Square, Pitch::Steady(NoteHz(83)), first, 0.35f, Filter::LowPass(5000)));
    bus.Add(Note(0.0, 0.07, Wave::Triangle, Pitch::Steady(NoteHz(83)), first, 0.5f));
    bus.Add(Note(0.07, 0.23, Wave::Square, Pitch::Steady(NoteHz(88)), second, 0.35f, Filter::LowPass(5000)));
    bus.Add(Note(0.07, 0.23, Wave::Triangle, Pitch::Steady(NoteHz(88)), second, 0.5f));
    return FinishEffect(std::move(bus));
}

// A home castle part is built: a bright rising arpeggio landing on a held chord, with a sparkle on top.
Score PartBuilt() {
    Score bus("PartBuilt", kRate, 1.1);
    const std::array<float, 4> rise = {72, 76, 79, 84};
    for (size_t i = 0; i < rise.size(); ++i) {
        // Starts are 0.07 s apart and notes last 0.14 s, so each one overlaps the next. The top
        // note ends at 0.35 s, after the chord has come in at 0.3 s, which ties the rise to its
        // landing.
        const double at = 0.07 * static_cast<double>(i);
        const auto env = Envelope::Adsr(0.004f, 0.06f, 0.6f, 0.08f);
        bus.Add(Note(at, 0.14, Wave::Square, Pitch::Steady(NoteHz(rise[i])), env, 0.25f, Filter::LowPass(5000), 0.25f));
        bus.Add(Note(at, 0.14, Wave::Triangle, Pitch::Steady(NoteHz(rise[i])), env, 0.4f));
    }
    const std::array<float, 3> major = {0, 4, 7};
    bus.AddChord(Note(0.3, 0.75, Wave::Triangle, Pitch::Steady(NoteHz(72)), Envelope::Adsr(0.01f, 0.15f, 0.6f, 0.35f),
                      0.45f),
                 major);
    bus.Add(Noise(0.3, 0.6, NoiseColour::White, Envelope::Decay(0.002f, 0.25f), 0.12f, Filter::Band(6000, 10000), 171));
    return FinishEffect(std::move(bus));
}

// The background tune: 12 bars of 4/4 at 120 bpm in C major (24 s), I-V-vi-IV three times with a
// turnaround on the last bar, so the end leads straight back into the start.
namespace tune {

// Seconds per beat. Positions in this namespace are counted in beats and become seconds by
// multiplying with this, so 48 beats make 24 s.
constexpr double kBeat = 0.5;
constexpr int kBars = 12;
constexpr int kBeats = kBars * 4;

// Notes are numbered in semitones, with 60 as middle C, so adding 12 goes up an octave.
struct Chord {
    float root;                  // bass root
    std::array<float, 3> voice;  // the stab, voiced close around middle C
};
constexpr Chord kC{48, {60, 64, 67}};
constexpr Chord kG{43, {59, 62, 67}};
constexpr Chord kAm{45, {57, 60, 64}};
constexpr Chord kF{41, {57, 60, 65}};

// Maps a beat from 0 to kBeats - 1 to its chord, one chord per bar in a cycle of four: beat 9 is
// in bar 2 and gives kAm. The result refers to a constant at namespace scope, so it may be kept.
const Chord& ChordAt(int beat) {
    // Has to come before the cycle: bar 11 would be kF throughout, and this turns its last two
    // beats, 46 and 47, into kG, which leads back to the opening kC.
    if (beat >= kBeats - 2) return kG;  // the turnaround
    switch ((beat / 4) % 4) {
        case 0:
            return kC;
        case 1:
            return kG;
        case 2:
            return kAm;
        default:
            return kF;
    }
}

struct MelodyNote {
    float beat, beats, note;
};

// Beats counted from the start of the tune.
std::vector<MelodyNote> Melody() {
    // In the table below, the notes of each bar follow one another without rests and add up to
    // four beats. Nothing checks this, so an edited bar has to be added up by hand.
    struct Bar {
        std::vector<std::array<float, 3>> notes;  // beat in bar, beats, note
    };
    const std::array<Bar, kBars> bars = {{
        {{{0, 1, 76}, {1, 1, 79}, {2, 1.5f, 84}, {3.5f, 0.5f, 83}}},
        {{{0, 1, 83}, {1, 1, 79}, {2, 2, 74}}},
        {{{0, 1, 72}, {1, 1, 76}, {2, 1.5f, 81}, {3.5f, 0.5f, 79}}},
        {{{0, 1, 77}, {1, 1, 76}, {2, 2, 74}}},
        {{{0, 0.5f, 79}, {0.5f, 0.5f, 79}, {1, 1, 76}, {2, 0.5f, 79}, {2.5f, 0.5f, 84}, {3, 1, 83}}},
        {{{0, 1, 81}, {1, 1, 79}, {2, 1, 74}, {3, 1, 79}}},
        {{{0, 0.5f, 76}, {0.5f, 0.5f, 77}, {1, 1, 79}, {2, 1, 81}, {3, 1, 84}}},
        {{{0, 1, 81}, {1, 1, 79}, {2, 1, 77}, {3, 1, 74}}},
        {{{0, 1, 76}, {1, 1, 79}, {2, 1.5f, 84}, {3.5f, 0.5f, 83}}},
        {{{0, 1, 83}, {1, 1, 86}, {2, 2, 83}}},
        {{{0, 1, 84}, {1, 1, 81}, {2, 1, 76}, {3, 1, 81}}},
        {{{0, 1, 79}, {1, 1, 77}, {2, 2, 74}}},
    }};
    std::vector<MelodyNote> melody;
    for (int bar = 0; bar < kBars; ++bar) {
        // Turns a position within the bar into one within the tune: the second note of bar 3
        // starts at 3 * 4 + 1 = beat 13, which is 6.5 s.
        for (const auto& n : bars[bar].notes) melody.push_back({bar * 4.0f + n[0], n[1], n[2]});
    }
    return melody;
}

Score Build() {
    Score bus("Background", kRate, kBeats * kBeat, true);
    // Each distinct note is rendered once and mixed in wherever it plays.
    auto play = [&](const Tone& tone) { bus.Play(tone); };
    auto hit = [&](const NoiseBurst& burst) { bus.Play(burst); };

    const auto bassEnv = Envelope::Adsr(0.005f, 0.15f, 0.5f, 0.08f);
    const auto stabEnv = Envelope::Adsr(0.004f, 0.08f, 0.4f, 0.06f);
    // Added to the chord's root by the beat's place in the bar, so kC walks 48, 55, 60, 55. The
    // walk carries on through the turnaround: the last bar plays 41 and 48 from kF, then 55 and 50
    // from kG.
    const std::array<float, 4> bassSteps = {0, 7, 12, 7};  // root, fifth, octave, fifth
    for (int beat = 0; beat < kBeats; ++beat) {
        const Chord& chord = ChordAt(beat);
        const double at = beat * kBeat;
        const float bass = NoteHz(chord.root + bassSteps[beat % 4]);
        // A square darkened hard: round, but with enough overtones to carry on a phone speaker.
        play(Note(at, 0.45, Wave::Square, Pitch::Steady(bass), bassEnv, 0.5f, Filter::LowPass(420)));
        // Off-beat stabs keep it bouncing without crowding the melody.
        for (float n : chord.voice) {
            // Half a beat is 0.25 s and the stab lasts 0.18 s, so it is over before the next
            // beat's bass and drum.
            play(Note(at + kBeat / 2, 0.18, Wave::Saw, Pitch::Steady(NoteHz(n)), stabEnv, 0.11f,
                      Filter::LowPass(1500)));
        }
        // Soft drums: kick on 1 and 3, a light clap on 2 and 4, a quiet hat on every eighth.
        if (beat % 2 == 0) {
            play(Note(at, 0.25, Wave::Sine, Pitch::Sweep(110, 45), Envelope::Decay(0.002f, 0.06f), 0.7f));
        } else {
            hit(Noise(at, 0.15, NoiseColour::White, Envelope::Decay(0.001f, 0.04f), 0.2f,
                      Filter::Band(900, 5000), 401));
            play(
                Note(at, 0.1, Wave::Triangle, Pitch::Sweep(200, 160), Envelope::Decay(0.001f, 0.03f), 0.12f));
        }
        for (int half = 0; half < 2; ++half) {
            // The off-beat hat is the louder one, which adds to the bounce of the stabs. The seed
            // depends only on the beat's place in the bar, so the 96 hats come down to eight
            // definitions, four seeds times two gains, which Play can use again.
            hit(Noise(at + half * kBeat / 2, 0.05, NoiseColour::White, Envelope::Decay(0.001f, 0.012f),
                      half ? 0.12f : 0.08f, Filter{.lowPassFrom = 0, .lowPassTo = 0, .highPass = 7000},
                      402 + static_cast<uint32_t>(beat % 4)));
        }
    }

    const auto leadEnv = Envelope::Adsr(0.01f, 0.1f, 0.7f, 0.08f);
    for (const MelodyNote& m : Melody()) {
        // The 30 ms cut separates neighbouring notes; without it the two 79s that open bar 4 would
        // run together. A half-beat note lasts 0.22 s, and the tune's last note ends at 23.97 s,
        // before the tune starts over.
        const double length = m.beats * kBeat - 0.03;
        Pitch pitch = Pitch::Steady(NoteHz(m.note));
        // Vibrato is kept for notes of a beat and a half or more, as shorter ones are over before
        // the wobble could be heard as one.
        if (m.beats >= 1.5f) {
            pitch.vibratoHz = 5.0f;
            pitch.vibratoDepth = 0.004f;
        }
        // A soft, flute-like lead: easy to listen to for minutes.
        play(Note(m.beat * kBeat, length, Wave::Triangle, pitch, leadEnv, 0.5f));
    }

    bus.Master(kTunePeakDb);
    return bus;
}

}  // namespace tune

}  // namespace

// The span looks into a constant array that lives as long as the program, so callers may hold on
// to it.
std::span<const std::string_view> GameClipNames() {
    return kNames;
}

// Builds all the scores afresh on each call, in the order of kNames. LoadGameClips pushes its
// clips in this order, so a swap here would put clips under the wrong index for code that pairs
// them with GameClipNames.
std::vector<Score> GameClipScores() {
    std::vector<Score> scores;
    scores.reserve(kNames.size());
    scores.push_back(tune::Build());
    scores.push_back(Click());
    scores.push_back(PlayButton());
    scores.push_back(CannonFire());
    scores.push_back(CannonGiantFire());
    scores.push_back(FortCapture());
    scores.push_back(CoinReward());
    scores.push_back(CoinCollectImpact());
    scores.push_back(DestroyCastle());
    scores.push_back(CastleBlast());
    scores.push_back(Countdown());
    scores.push_back(Win());
    scores.push_back(Lose());
    scores.push_back(Attack());
    scores.push_back(CoinCounter());
    scores.push_back(Arrow());
    scores.push_back(Diamond());
    scores.push_back(FightBurst());
    scores.push_back(CoinCollect());
    scores.push_back(Warning());
    scores.push_back(PartBuilt());
    return scores;
}

// With a null cache nothing is looked up or stored, and each clip is synthesised.
std::vector<ClipData> BuildGameClips() {
    return LoadGameClips(nullptr);
}

// Both pointers may be null: without a cache all clips are rendered, and without load the counts
// are dropped. A cache problem never costs a clip, because whatever is not a hit falls through to
// rendering. The two counts therefore add up to the number of clips returned.
std::vector<ClipData> LoadGameClips(const ClipCache* cache, GameClipsLoad* load) {
    GameClipsLoad counts;
    std::vector<ClipData> clips;
    clips.reserve(kNames.size());
    // Set by the first failed write and kept for the rest of this call, so an unwritable folder
    // gives one log line instead of one per clip. Lookups carry on regardless.
    bool storeFailed = false;
    for (const Score& score : GameClipScores()) {
        // The key is needed for both the lookup and the store, so it is worked out once. The 0
        // used without a cache is never read.
        const uint64_t key = cache ? score.Key() : 0;
        ClipData clip;
        std::string problem;
        if (cache) {
            switch (cache->Load(score.name(), key, clip, problem)) {
                case ClipCache::Lookup::Hit:
                    ++counts.fromCache;
                    clips.push_back(std::move(clip));
                    // Continues the for loop, not the switch, and so skips the rendering below.
                    // The two breaks leave only the switch and go on to render.
                    continue;
                case ClipCache::Lookup::Damaged:
                    Log::Error("clip cache: " + problem + "; the clip is synthesised again");
                    break;
                case ClipCache::Lookup::Miss:
                    break;
            }
        }
        // The fresh render is pushed instead of the local clip, so anything a damaged file may
        // have left in that one is dropped. It goes into the list before Store runs, so the clip
        // is returned even when it cannot be saved.
        clips.push_back(score.Render());
        ++counts.synthesised;
        if (cache && !storeFailed && !cache->Store(clips.back(), key, problem)) {
            Log::Error("clip cache: " + problem + "; clips are synthesised at every start");
            storeFailed = true;
        }
    }
    // No line for a hit or a miss: the debug log goes into the run report, which must not change with what
    // the machine happened to have cached.
    if (load) *load = counts;
    return clips;
}

}  // namespace ff
