// The game's own small synthesiser: oscillators, noise, envelopes, pitch sweeps, one-pole filters and a
// mono mixing bus; enough to build every effect and the background tune at start-up.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/ClipData.h"

namespace ff::synth {

enum class Wave { Sine, Square, Triangle, Saw };
enum class NoiseColour { White, Pink };
enum class SweepShape { Linear, Exponential };

// One sample of a periodic wave at `phase` (in cycles; wrapped into [0, 1)). `increment` is the phase step
// per sample; the square and saw edges are rounded off over it so that high notes do not fold back into
// harsh tones. Sine, triangle and saw start at zero and rise; the square starts high for `duty` of a cycle.
float Oscillate(Wave wave, double phase, double increment, float duty = 0.5f);

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional numbers give detuned notes.
float NoteHz(float midiNote);

struct Envelope {
    enum class Kind { Adsr, Decay };
    Kind kind = Kind::Adsr;
    float attack = 0.005f;  // seconds to rise to full level
    float decay = 0.1f;     // ADSR: seconds to fall to sustain; Decay: seconds to fall by 1/e
    float sustain = 0.7f;   // ADSR: level held until the release
    float release = 0.05f;  // ADSR: seconds at the end of the note to fall to silence (at most half the note)

    static Envelope Adsr(float attack, float decay, float sustain, float release);
    static Envelope Decay(float attack, float timeConstant);

    // Level in [0, 1] at t seconds into a note that lasts `length` seconds in all, release included.
    // Every note starts and ends at exactly zero, so neither its onset nor its cut-off clicks.
    float At(double t, double length) const;

    friend auto operator<=>(const Envelope&, const Envelope&) = default;
};

struct Pitch {
    float from = 440.0f;  // Hz at the start of the note
    float to = 440.0f;    // Hz at its end
    SweepShape shape = SweepShape::Exponential;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the frequency, e.g. 0.01 for +-1 %

    static Pitch Steady(float hz);
    static Pitch Sweep(float from, float to, SweepShape shape = SweepShape::Exponential);

    // Frequency at t seconds into a note of `length` seconds. An exponential sweep moves by equal musical
    // intervals per second; it needs positive end points and falls back to linear otherwise.
    float At(double t, double length) const;

    friend auto operator<=>(const Pitch&, const Pitch&) = default;
};

// One-pole stages applied to a note; a cut-off of 0 leaves its stage out.
struct Filter {
    float lowPassFrom = 0.0f;  // Hz at the note's start; glides exponentially to lowPassTo by its end
    float lowPassTo = 0.0f;
    float highPass = 0.0f;

    static Filter LowPass(float hz);
    static Filter LowPassSweep(float from, float to);
    static Filter Band(float highPassHz, float lowPassHz);

    friend auto operator<=>(const Filter&, const Filter&) = default;
};

struct Tone {
    double start = 0.0;   // seconds into the bus
    double length = 0.1;  // seconds, release included
    Wave wave = Wave::Sine;
    float duty = 0.5f;
    Pitch pitch;
    Envelope envelope;
    Filter filter;
    float gain = 1.0f;

    // The same tone moved by a number of semitones (both sweep end points).
    Tone Transposed(float semitones) const;

    friend auto operator<=>(const Tone&, const Tone&) = default;
};

struct NoiseBurst {
    double start = 0.0;
    double length = 0.1;
    NoiseColour colour = NoiseColour::White;
    Envelope envelope;
    Filter filter;
    float gain = 1.0f;
    uint32_t seed = 1;  // the same seed gives the same burst, so clips come out identical every start

    friend auto operator<=>(const NoiseBurst&, const NoiseBurst&) = default;
};

// The notes of a chord: the tone at each interval (semitones above its pitch) at once, each at
// gain / sqrt(count) so the chord sits about as loud as one note.
std::vector<Tone> ChordNotes(const Tone& root, std::span<const float> semitones);
// The notes of an arpeggio: the tone at each interval in turn, `step` seconds apart.
std::vector<Tone> ArpeggioNotes(const Tone& first, std::span<const float> semitones, double step);

// A one-pole low-pass; its high-pass is the input minus the low-pass.
class OnePole {
public:
    void SetCutoff(float hz, int sampleRate);
    float LowPass(float x) {
        _state = _state * _keep + x * _coefficient;
        return _state;
    }
    float HighPass(float x) { return x - LowPass(x); }

private:
    float _coefficient = 1.0f;
    float _keep = 0.0f;  // 1 - coefficient, kept apart to shorten the per-sample dependency chain
    float _state = 0.0f;
};

// Repeatable noise: white in [-1, 1); pink a little quieter on average, with peaks that can reach about 2.
class NoiseSource {
public:
    NoiseSource(uint32_t seed, NoiseColour colour);
    float Next();
    void Fill(float* out, int count);

private:
    uint32_t _state;
    NoiseColour _colour;
    float _b0 = 0.0f, _b1 = 0.0f, _b2 = 0.0f;
};

// Renders one tone or burst on its own (its start ignored): round(length * sampleRate) samples.
std::vector<float> Render(const Tone& tone, int sampleRate);
std::vector<float> Render(const NoiseBurst& burst, int sampleRate);

// Renders each distinct note once: a tune plays the same notes bar after bar, and mixing a copy costs a
// fraction of synthesising it again.
class RenderCache {
public:
    explicit RenderCache(int sampleRate) : _sampleRate(sampleRate) {}
    const std::vector<float>& Get(const Tone& tone);
    const std::vector<float>& Get(const NoiseBurst& burst);

private:
    int _sampleRate;
    std::map<Tone, std::vector<float>> _tones;
    std::map<NoiseBurst, std::vector<float>> _bursts;
};

// A mono float mix being built, later limited, normalised and turned into a clip.
class Bus {
public:
    // A looping bus wraps whatever runs past its end round to its start, so the loop point is seamless.
    Bus(int sampleRate, double seconds, bool looping = false);

    int SampleRate() const { return _sampleRate; }
    bool Looping() const { return _looping; }
    const std::vector<float>& Samples() const { return _samples; }
    std::vector<float>& Samples() { return _samples; }

    // Renders the note straight into the bus at its start time. The part past the end is cut off (or, on a
    // looping bus, wrapped round).
    void Add(const Tone& tone);
    void Add(const NoiseBurst& burst);
    // ChordNotes and ArpeggioNotes, added.
    void AddChord(const Tone& root, std::span<const float> semitones);
    void AddArpeggio(const Tone& first, std::span<const float> semitones, double step);
    // Adds rendered samples starting `at` seconds into the bus; what falls outside is dropped (or
    // wrapped round on a looping bus).
    void Mix(std::span<const float> samples, double at, float gain = 1.0f);

    // Linear ramps from and to silence at the very ends; keeps a cut-off clip from clicking.
    void FadeEdges(double fadeInSeconds, double fadeOutSeconds);
    // Leaves samples below `knee` alone and bends louder ones smoothly towards full scale, never past it.
    void SoftLimit(float knee);
    // The finishing step for a mix: drives its loudest sample to 1.25, soft-limits above 0.8 (so only
    // the top few dB of transients are rounded off) and scales the result to peakDb. A silent bus stays
    // silent.
    void Master(float peakDb);
    // Scales so the loudest sample sits at peakDb (relative to full scale); a silent bus stays silent.
    void Normalise(float peakDb);
    // The largest magnitude; NaN samples are passed over.
    float Peak() const;

    // 16-bit PCM, mono; samples are clamped to +-1 and NaN becomes silence.
    ClipData ToClip(std::string name) const;

private:
    // How many samples of a note starting `at` seconds for `length` seconds land on the bus; *start gets its
    // first sample index.
    int LandingCount(double at, double length, int64_t* start) const;
    void Accumulate(int64_t start, const float* samples, int64_t count, float gain);

    int _sampleRate;
    bool _looping;
    std::vector<float> _samples;
};

// Linear gain of a level in dB (0 dB = 1).
float DbToGain(float db);

}  // namespace ff::synth
