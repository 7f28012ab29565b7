#include "engine/audio/Synth.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "engine/core/BitCast.h"
#include "engine/core/Log.h"

namespace ff::synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Envelopes, pitches and filter cut-offs move at this many samples per step and are interpolated in
// between: smooth enough for any envelope we use, and it keeps pow/exp out of the per-sample loop.
constexpr int kControlBlock = 32;
// Every note ramps in and out over at least this long, whatever its envelope says.
constexpr double kOnsetRamp = 0.001;
constexpr double kEndRamp = 0.003;

// The wave shapes below avoid comparisons on purpose: with the default strict floating-point rules the
// compiler will not vectorise a loop that selects between float values, but min, max, abs, copysign and
// float-to-int truncation vectorise fine, and these loops run for every sample of every note.

// The smaller of two non-negative floats, compared as integers: the bit patterns of non-negative floats
// sort like the numbers, and an integer comparison does not stop vectorisation.
[[gnu::always_inline]] inline float MinNonNegative(float x, float limit) {
    return BitCast<float>(std::min(BitCast<int32_t>(x), BitCast<int32_t>(limit)));
}

// max(x, 0) through the bits: every negative float has the sign bit set, so it is a negative integer.
[[gnu::always_inline]] inline float MaxWithZero(float x) {
    return BitCast<float>(std::max(BitCast<int32_t>(x), 0));
}

// Below the knee a sample passes unchanged; above it, the excess y (in units of the room left up to full
// scale) becomes y / (1 + y): slope 1 at the knee, so the bend starts without a kink, and never past 1.
[[gnu::always_inline]] inline float Limit(float x, float knee, float room, float inverseRoom) {
    const float magnitude = std::abs(x);
    const float below = MinNonNegative(magnitude, knee);
    const float excess = MaxWithZero(magnitude - knee) * inverseRoom;
    return std::copysign(below + room * excess / (1.0f + excess), x);
}

// |x| as float bits, with NaN counted as 0 so it never wins a peak search.
[[gnu::always_inline]] inline int32_t MagnitudeBits(float x) {
    const int32_t bits = BitCast<int32_t>(x) & 0x7fffffff;
    return bits > 0x7f800000 ? 0 : bits;
}

// x minus its integer part, for x >= 0.
[[gnu::always_inline]] inline float Fraction(float x) {
    return x - static_cast<float>(static_cast<int>(x));
}

// sin(2 pi phase) for phase in [0, 1): folded onto the first quarter wave and evaluated as an odd
// polynomial (error about 1e-6, far below 16-bit resolution).
[[gnu::always_inline]] inline float Sine(float phase) {
    const float r = phase - static_cast<float>(static_cast<int>(phase + 0.5f));  // [-0.5, 0.5)
    const float quarter = 0.25f - std::abs(std::abs(r) - 0.25f);                 // [0, 0.25], same |sine|
    const float z = quarter * static_cast<float>(kTwoPi);
    const float z2 = z * z;
    const float s =
        z * (1.0f + z2 * (-1.0f / 6 + z2 * (1.0f / 120 + z2 * (-1.0f / 5040 + z2 * (1.0f / 362880)))));
    return std::copysign(s, r);
}

// Correction that rounds a unit step at phase 0 over one sample on each side (polynomial band-limited
// step). Each half is a polynomial that reaches zero where its clamped argument hits +-1.
[[gnu::always_inline]] inline float Blep(float phase, float inverseIncrement) {
    const float a = MinNonNegative(phase * inverseIncrement, 1.0f);
    const float b = -MinNonNegative((1.0f - phase) * inverseIncrement, 1.0f);
    return (a + a - a * a - 1.0f) + (b * b + b + b + 1.0f);
}

// One sample of a wave for a phase in [0, 1), the inverse of an increment in (0, 0.5] and a duty in
// (0, 1).
template <Wave W>
[[gnu::always_inline]] inline float WaveAt(float phase, float inverseIncrement, float duty) {
    if constexpr (W == Wave::Sine) {
        return Sine(phase);
    } else if constexpr (W == Wave::Triangle) {
        return 4.0f * std::abs(Fraction(phase + 0.75f) - 0.5f) - 1.0f;
    } else if constexpr (W == Wave::Saw) {
        return 2.0f * phase - 1.0f - Blep(phase, inverseIncrement);
    } else {
        const float fall = Fraction(phase + 1.0f - duty);
        return std::copysign(1.0f, duty - phase) + Blep(phase, inverseIncrement) -
               Blep(fall, inverseIncrement);
    }
}

double Wrap01(double x) {
    return x - std::floor(x);
}

// No clip or note the game makes comes near these; beyond them a request is a mistake and is cut down.
constexpr double kMaxSeconds = 600.0;
constexpr int kMaxRate = 384000;

int SaneRate(int sampleRate) {
    return std::clamp(sampleRate, 1, kMaxRate);
}

int SampleCount(double seconds, int sampleRate) {
    if (!(seconds > 0.0) || sampleRate <= 0) return 0;
    if (seconds > kMaxSeconds) {
        Log::Error("synth: " + std::to_string(seconds) + " s asked for; cut to " +
                   std::to_string(kMaxSeconds) + " s");
        seconds = kMaxSeconds;
    }
    return static_cast<int>(std::lround(seconds * sampleRate));
}

// Cut-off that glides from `from` to `to` (exponentially when both are positive).
float GlideHz(float from, float to, double u) {
    if (from > 0.0f && to > 0.0f) return static_cast<float>(from * std::pow(to / from, u));
    return static_cast<float>(from + (to - from) * u);
}

// The per-note filter chain; a gliding cut-off is updated once per control block.
class NoteFilter {
public:
    NoteFilter(const Filter& filter, int sampleRate)
        : _lowFrom(filter.lowPassFrom),
          _lowTo(filter.lowPassTo > 0.0f ? filter.lowPassTo : filter.lowPassFrom),
          _sampleRate(sampleRate),
          _useLow(filter.lowPassFrom > 0.0f),
          _useHigh(filter.highPass > 0.0f),
          _glides(_useLow && _lowTo != _lowFrom) {
        if (_useLow) _lowPass.SetCutoff(_lowFrom, _sampleRate);
        if (_useHigh) _highPass.SetCutoff(filter.highPass, _sampleRate);
    }

    void Update(double u) {
        if (_glides) _lowPass.SetCutoff(GlideHz(_lowFrom, _lowTo, u), _sampleRate);
    }

    void Process(float* x, int n) {
        if (_useLow) {
            for (int i = 0; i < n; ++i) x[i] = _lowPass.LowPass(x[i]);
        }
        if (_useHigh) {
            for (int i = 0; i < n; ++i) x[i] = _highPass.HighPass(x[i]);
        }
    }

private:
    float _lowFrom;
    float _lowTo;
    int _sampleRate;
    bool _useLow;
    bool _useHigh;
    bool _glides;
    OnePole _lowPass;
    OnePole _highPass;
};

// Renders `count` samples of a note block by block: source(hz, hzStep, samples, n) writes n raw samples for
// a frequency that starts the block at hz and moves by hzStep per sample; the filter and the envelope
// (times gain) are applied, and sink(offset, samples, n) takes the finished block. Envelope and pitch are
// evaluated at block edges and interpolated in between, and each stage runs over a whole block so the
// compiler can vectorise what has no sample-to-sample dependency.
template <class Source, class Sink>
void RenderNote(int count, double length, const Envelope& envelope, const Pitch* pitch, const Filter& filter,
                float gain, int sampleRate, Source&& source, Sink&& sink) {
    NoteFilter chain(filter, sampleRate);
    const double rate = sampleRate;
    float e0 = envelope.At(0.0, length);
    float f0 = pitch ? pitch->At(0.0, length) : 0.0f;
    float samples[kControlBlock];
    for (int block = 0; block < count; block += kControlBlock) {
        const int n = std::min(kControlBlock, count - block);
        const double t1 = (block + n) / rate;
        const float e1 = envelope.At(t1, length);
        const float f1 = pitch ? pitch->At(t1, length) : 0.0f;
        chain.Update(length > 0.0 ? std::clamp(block / rate / length, 0.0, 1.0) : 0.0);
        const float levelStep = (e1 - e0) / static_cast<float>(n);
        source(f0, (f1 - f0) / static_cast<float>(n), samples, n);
        chain.Process(samples, n);
        for (int i = 0; i < n; ++i) samples[i] *= (e0 + levelStep * static_cast<float>(i)) * gain;
        sink(block, static_cast<const float*>(samples), n);
        e0 = e1;
        f0 = f1;
    }
}

template <Wave W, class Sink>
void RenderTone(int count, const Tone& tone, int sampleRate, Sink&& sink) {
    const float step = 1.0f / static_cast<float>(sampleRate);
    const float limit = 0.45f * static_cast<float>(sampleRate);
    const float duty = std::clamp(tone.duty, 0.01f, 0.99f);
    float phase = 0.0f;
    auto source = [&](float hz, float hzStep, float* samples, int n) {
        float at[kControlBlock];
        float inverse[kControlBlock];
        const float last = hz + hzStep * static_cast<float>(n - 1);
        // The frequency moves in a straight line over a block, so its ends bound it.
        if (std::min(hz, last) > 0.0f && std::max(hz, last) < limit) {
            // Increments grow linearly, so the phase has a closed form and needs no running sum.
            const float start = hz * step;
            const float growth = hzStep * step;
            for (int i = 0; i < n; ++i) {
                const float k = static_cast<float>(i);
                at[i] = Fraction(phase + start * k + growth * (k * (k - 1.0f) * 0.5f));
                inverse[i] = 1.0f / (start + growth * k);
            }
            const float k = static_cast<float>(n);
            phase = Fraction(phase + start * k + growth * (k * (k - 1.0f) * 0.5f));
            for (int i = 0; i < n; ++i) samples[i] = WaveAt<W>(at[i], inverse[i], duty);
            return;
        }
        // Part of the block lies outside what can sound: a partial above the limit would fold back as a
        // stray low tone, so it is left out.
        for (int i = 0; i < n; ++i) {
            const float f = hz + hzStep * static_cast<float>(i);
            const float increment = std::clamp(f * step, 1e-7f, 0.5f);
            const float x = WaveAt<W>(phase, 1.0f / increment, duty);
            samples[i] = f > 0.0f && f < limit ? x : 0.0f;
            phase = Fraction(phase + increment);
        }
    };
    RenderNote(count, tone.length, tone.envelope, &tone.pitch, tone.filter, tone.gain, sampleRate, source,
               sink);
}

template <class Sink>
void RenderToneInto(int count, const Tone& tone, int sampleRate, Sink&& sink) {
    switch (tone.wave) {
        case Wave::Sine:
            return RenderTone<Wave::Sine>(count, tone, sampleRate, sink);
        case Wave::Triangle:
            return RenderTone<Wave::Triangle>(count, tone, sampleRate, sink);
        case Wave::Saw:
            return RenderTone<Wave::Saw>(count, tone, sampleRate, sink);
        case Wave::Square:
            return RenderTone<Wave::Square>(count, tone, sampleRate, sink);
    }
}

template <class Sink>
void RenderNoiseInto(int count, const NoiseBurst& burst, int sampleRate, Sink&& sink) {
    NoiseSource noise(burst.seed, burst.colour);
    RenderNote(
        count, burst.length, burst.envelope, nullptr, burst.filter, burst.gain, sampleRate,
        [&](float, float, float* samples, int n) { noise.Fill(samples, n); }, sink);
}

}  // namespace

float Oscillate(Wave wave, double phase, double increment, float duty) {
    const float p = std::min(static_cast<float>(Wrap01(phase)), 0.99999994f);
    const float inverse = 1.0f / static_cast<float>(std::clamp(increment, 1e-7, 0.5));
    const float d = std::clamp(duty, 0.01f, 0.99f);
    switch (wave) {
        case Wave::Sine:
            return WaveAt<Wave::Sine>(p, inverse, d);
        case Wave::Triangle:
            return WaveAt<Wave::Triangle>(p, inverse, d);
        case Wave::Saw:
            return WaveAt<Wave::Saw>(p, inverse, d);
        case Wave::Square:
            return WaveAt<Wave::Square>(p, inverse, d);
    }
    return 0.0f;
}

float NoteHz(float midiNote) {
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

float DbToGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

Envelope Envelope::Adsr(float attack, float decay, float sustain, float release) {
    return Envelope{Kind::Adsr, attack, decay, sustain, release};
}

Envelope Envelope::Decay(float attack, float timeConstant) {
    return Envelope{Kind::Decay, attack, timeConstant, 0.0f, 0.0f};
}

float Envelope::At(double t, double length) const {
    if (!(t > 0.0) || !(t < length)) return 0.0f;
    const double a = std::max(0.0, static_cast<double>(attack));
    auto shape = [&](double x) -> double {
        if (x < a) return x / a;
        x -= a;
        if (kind == Kind::Decay) return decay > 0.0f ? std::exp(-x / decay) : 0.0;
        double s = std::clamp(static_cast<double>(sustain), 0.0, 1.0);
        if (decay > 0.0f && x < decay) return 1.0 - (1.0 - s) * x / decay;
        return s;
    };
    double level;
    // A release longer than half the note would leave no time to rise, and a short note would not sound.
    const double r = kind == Kind::Adsr ? std::clamp(static_cast<double>(release), 0.0, length / 2.0) : 0.0;
    const double gate = length - r;
    if (t < gate || r <= 0.0) {
        level = shape(t);
    } else {
        level = shape(gate) * (1.0 - (t - gate) / r);
    }
    const double onset = std::min(kOnsetRamp, length / 2.0);
    const double tail = std::min(kEndRamp, length / 2.0);
    level *= std::min({1.0, t / onset, (length - t) / tail});
    return static_cast<float>(std::clamp(level, 0.0, 1.0));
}

Pitch Pitch::Steady(float hz) {
    return Pitch{hz, hz, SweepShape::Exponential, 0.0f, 0.0f};
}

Pitch Pitch::Sweep(float from, float to, SweepShape shape) {
    return Pitch{from, to, shape, 0.0f, 0.0f};
}

float Pitch::At(double t, double length) const {
    const double u = length > 0.0 ? std::clamp(t / length, 0.0, 1.0) : 0.0;
    double hz;
    if (from == to) {
        hz = from;
    } else if (shape == SweepShape::Exponential && from > 0.0f && to > 0.0f) {
        hz = from * std::pow(static_cast<double>(to) / from, u);
    } else {
        hz = from + (static_cast<double>(to) - from) * u;
    }
    if (vibratoHz > 0.0f && vibratoDepth != 0.0f) hz *= 1.0 + vibratoDepth * std::sin(kTwoPi * vibratoHz * t);
    return static_cast<float>(std::max(0.0, hz));
}

Filter Filter::LowPass(float hz) {
    return Filter{hz, hz, 0.0f};
}
Filter Filter::LowPassSweep(float from, float to) {
    return Filter{from, to, 0.0f};
}
Filter Filter::Band(float highPassHz, float lowPassHz) {
    return Filter{lowPassHz, lowPassHz, highPassHz};
}

Tone Tone::Transposed(float semitones) const {
    Tone t = *this;
    const float ratio = std::exp2(semitones / 12.0f);
    t.pitch.from *= ratio;
    t.pitch.to *= ratio;
    return t;
}

void OnePole::SetCutoff(float hz, int sampleRate) {
    if (!(hz > 0.0f) || sampleRate <= 0) {
        _coefficient = 1.0f;
        _keep = 0.0f;
        return;
    }
    const double nyquistSafe = std::min(static_cast<double>(hz), 0.49 * sampleRate);
    const double keep = std::exp(-kTwoPi * nyquistSafe / sampleRate);
    _coefficient = static_cast<float>(1.0 - keep);
    _keep = static_cast<float>(keep);
}

NoiseSource::NoiseSource(uint32_t seed, NoiseColour colour)
    : _state(seed != 0 ? seed : 0x9E3779B9u), _colour(colour) {}

namespace {

// xorshift32 step, turned into a float in [-1, 1).
[[gnu::always_inline]] inline float NextWhite(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// Three leaky integrators at spread-out rates approximate the 1/f slope well enough for rumbles.
[[gnu::always_inline]] inline float NextPink(float white, float& b0, float& b1, float& b2) {
    b0 = 0.99765f * b0 + white * 0.0990460f;
    b1 = 0.96300f * b1 + white * 0.2965164f;
    b2 = 0.57000f * b2 + white * 1.0526913f;
    return (b0 + b1 + b2 + white * 0.1848f) * 0.25f;
}

}  // namespace

float NoiseSource::Next() {
    float x;
    Fill(&x, 1);
    return x;
}

void NoiseSource::Fill(float* out, int count) {
    // Work on copies: the output could, as far as the compiler knows, overlap the members.
    uint32_t state = _state;
    if (_colour == NoiseColour::White) {
        for (int i = 0; i < count; ++i) out[i] = NextWhite(state);
    } else {
        float b0 = _b0, b1 = _b1, b2 = _b2;
        for (int i = 0; i < count; ++i) out[i] = NextPink(NextWhite(state), b0, b1, b2);
        _b0 = b0;
        _b1 = b1;
        _b2 = b2;
    }
    _state = state;
}

std::vector<float> Render(const Tone& tone, int sampleRate) {
    sampleRate = SaneRate(sampleRate);
    std::vector<float> out(SampleCount(tone.length, sampleRate));
    RenderToneInto(static_cast<int>(out.size()), tone, sampleRate,
                   [&](int offset, const float* samples, int n) {
                       std::copy(samples, samples + n, out.begin() + offset);
                   });
    return out;
}

std::vector<float> Render(const NoiseBurst& burst, int sampleRate) {
    sampleRate = SaneRate(sampleRate);
    std::vector<float> out(SampleCount(burst.length, sampleRate));
    RenderNoiseInto(static_cast<int>(out.size()), burst, sampleRate,
                    [&](int offset, const float* samples, int n) {
                        std::copy(samples, samples + n, out.begin() + offset);
                    });
    return out;
}

const std::vector<float>& RenderCache::Get(const Tone& tone) {
    Tone key = tone;
    key.start = 0.0;
    auto it = _tones.find(key);
    if (it == _tones.end()) it = _tones.emplace(key, Render(key, _sampleRate)).first;
    return it->second;
}

const std::vector<float>& RenderCache::Get(const NoiseBurst& burst) {
    NoiseBurst key = burst;
    key.start = 0.0;
    auto it = _bursts.find(key);
    if (it == _bursts.end()) it = _bursts.emplace(key, Render(key, _sampleRate)).first;
    return it->second;
}

Bus::Bus(int sampleRate, double seconds, bool looping)
    : _sampleRate(SaneRate(sampleRate)), _looping(looping), _samples(SampleCount(seconds, _sampleRate)) {}

void Bus::Add(const Tone& tone) {
    int64_t start = 0;
    const int count = LandingCount(tone.start, tone.length, &start);
    RenderToneInto(count, tone, _sampleRate, [&](int offset, const float* samples, int n) {
        Accumulate(start + offset, samples, n, 1.0f);
    });
}

void Bus::Add(const NoiseBurst& burst) {
    int64_t start = 0;
    const int count = LandingCount(burst.start, burst.length, &start);
    RenderNoiseInto(count, burst, _sampleRate, [&](int offset, const float* samples, int n) {
        Accumulate(start + offset, samples, n, 1.0f);
    });
}

int Bus::LandingCount(double at, double length, int64_t* start) const {
    const int count = SampleCount(length, _sampleRate);
    if (_samples.empty() || !std::isfinite(at)) return 0;
    *start = std::llround(at * _sampleRate);
    if (_looping) return count;
    // Rendering is causal, so a note running past the end can simply stop where the bus does.
    const int64_t room = static_cast<int64_t>(_samples.size()) - *start;
    return static_cast<int>(std::clamp<int64_t>(room, 0, count));
}

void Bus::Accumulate(int64_t start, const float* samples, int64_t count, float gain) {
    const int64_t size = static_cast<int64_t>(_samples.size());
    auto add = [&](int64_t to, int64_t from, int64_t n) {
        float* dst = _samples.data() + to;
        const float* src = samples + from;
        for (int64_t i = 0; i < n; ++i) dst[i] += src[i] * gain;
    };
    if (_looping) {
        int64_t to = ((start % size) + size) % size;
        for (int64_t from = 0; from < count;) {
            const int64_t n = std::min(count - from, size - to);
            add(to, from, n);
            from += n;
            to = 0;
        }
        return;
    }
    const int64_t first = std::max<int64_t>(0, -start);
    const int64_t last = std::min(count, size - start);
    if (last > first) add(start + first, first, last - first);
}

std::vector<Tone> ChordNotes(const Tone& root, std::span<const float> semitones) {
    std::vector<Tone> notes;
    if (semitones.empty()) return notes;
    const float each = 1.0f / std::sqrt(static_cast<float>(semitones.size()));
    for (float s : semitones) {
        Tone note = root.Transposed(s);
        note.gain *= each;
        notes.push_back(note);
    }
    return notes;
}

std::vector<Tone> ArpeggioNotes(const Tone& first, std::span<const float> semitones, double step) {
    std::vector<Tone> notes;
    for (size_t i = 0; i < semitones.size(); ++i) {
        Tone note = first.Transposed(semitones[i]);
        note.start = first.start + step * static_cast<double>(i);
        notes.push_back(note);
    }
    return notes;
}

void Bus::AddChord(const Tone& root, std::span<const float> semitones) {
    for (const Tone& note : ChordNotes(root, semitones)) Add(note);
}

void Bus::AddArpeggio(const Tone& first, std::span<const float> semitones, double step) {
    for (const Tone& note : ArpeggioNotes(first, semitones, step)) Add(note);
}

void Bus::Mix(std::span<const float> samples, double at, float gain) {
    if (_samples.empty() || samples.empty() || !std::isfinite(at)) return;
    Accumulate(std::llround(at * _sampleRate), samples.data(), static_cast<int64_t>(samples.size()), gain);
}

void Bus::FadeEdges(double fadeInSeconds, double fadeOutSeconds) {
    const int size = static_cast<int>(_samples.size());
    const int in = std::min(size, SampleCount(fadeInSeconds, _sampleRate));
    const int out = std::min(size, SampleCount(fadeOutSeconds, _sampleRate));
    for (int i = 0; i < in; ++i) _samples[i] *= static_cast<float>(i) / in;
    // The last sample lands on exactly zero.
    for (int i = 0; i < out; ++i) _samples[size - 1 - i] *= static_cast<float>(i) / out;
}

void Bus::SoftLimit(float knee) {
    knee = std::clamp(knee, 0.0f, 0.99f);
    const float room = 1.0f - knee;
    const float inverseRoom = 1.0f / room;
    for (float& x : _samples) x = Limit(x, knee, room, inverseRoom);
}

void Bus::Master(float peakDb) {
    const float peak = Peak();
    if (!(peak > 0.0f) || !std::isfinite(peak)) return;
    constexpr float kDrive = 1.25f;
    constexpr float kKnee = 0.8f;
    constexpr float kRoom = 1.0f - kKnee;
    // The limiter keeps the order of magnitudes, so the driven peak lands exactly on Limit(kDrive).
    const float pre = kDrive / peak;
    const float post = DbToGain(peakDb) / Limit(kDrive, kKnee, kRoom, 1.0f / kRoom);
    for (float& x : _samples) x = Limit(x * pre, kKnee, kRoom, 1.0f / kRoom) * post;
}

void Bus::Normalise(float peakDb) {
    const float peak = Peak();
    if (!(peak > 0.0f) || !std::isfinite(peak)) return;
    const float scale = DbToGain(peakDb) / peak;
    for (float& x : _samples) x *= scale;
}

float Bus::Peak() const {
    int32_t peak = 0;
    for (float x : _samples) peak = std::max(peak, MagnitudeBits(x));
    return BitCast<float>(peak);
}

ClipData Bus::ToClip(std::string name) const {
    ClipData clip;
    clip.name = std::move(name);
    clip.sampleRate = _sampleRate;
    clip.channels = 1;
    clip.samples.resize(_samples.size());
    constexpr int32_t kOne = 0x3f800000;  // the bits of 1.0f
    for (size_t i = 0; i < _samples.size(); ++i) {
        // Clamp the magnitude to 1 and keep the sign; NaN has magnitude 0 and so becomes silence.
        const int32_t sign = BitCast<int32_t>(_samples[i]) & static_cast<int32_t>(0x80000000u);
        const float x = BitCast<float>(std::min(MagnitudeBits(_samples[i]), kOne) | sign);
        // Offset so the value is positive and truncation rounds to nearest.
        clip.samples[i] = static_cast<int16_t>(static_cast<int>(x * 32767.0f + 32768.5f) - 32768);
    }
    return clip;
}

}  // namespace ff::synth
