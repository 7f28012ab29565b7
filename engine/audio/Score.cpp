/*
 * Records a sound as an ordered list of steps, which Render replays onto a mixing bus and Key
 * hashes together with the clip's name, rate, length and looping flag. Adding steps synthesises
 * nothing, so a key can be had without rendering the score itself. Each key starts from a hash of
 * a small probe score's rendered samples, so a synthesis change that alters those samples changes
 * the keys too. Step order matters to both: a finishing step acts on what the bus holds when it is
 * reached.
 */
#include "engine/audio/Score.h"

#include <array>
#include <bit>
#include <utility>

#include "engine/core/BitCast.h"

namespace ff::synth {
namespace {

// The number of members of an aggregate: how many initialisers of "anything" it takes. The key below
// writes every member of the note types by hand, and this makes a member added later fail to build
// until the key writes it too.
struct AnyValue {
    // Converts to whatever type the member has, so one placeholder fits numbers, enums and nested
    // structs alike.
    template <class T>
    operator T() const;  // never defined: only asked in unevaluated code
};

// Tries one more initialiser on each recursion and stops when T refuses it. For a struct of three
// members, three values are accepted and a fourth is not, so the call holding three returns 3.
template <class T, class... Values>
consteval int MemberCount() {
    if constexpr (requires { T{Values{}..., AnyValue{}}; }) {
        return MemberCount<T, Values..., AnyValue>();
    } else {
        return static_cast<int>(sizeof...(Values));
    }
}

static_assert(MemberCount<Envelope>() == 5, "write the new Envelope member into the score key");
static_assert(MemberCount<Pitch>() == 5, "write the new Pitch member into the score key");
static_assert(MemberCount<Filter>() == 3, "write the new Filter member into the score key");
// The nested pitch, envelope and filter count as one member each, since AnyValue converts to the
// whole struct; their own growth is caught by the asserts above.
static_assert(MemberCount<Tone>() == 8, "write the new Tone member into the score key");
static_assert(MemberCount<NoiseBurst>() == 7, "write the new NoiseBurst member into the score key");

// FNV-1a over the values' bits, little end first whatever the machine.
class Digest {
public:
    // Shifts bytes out of the value instead of reading its memory, so the machine's byte order
    // cannot show: Bytes(0x1234, 2) mixes 0x34, then 0x12. The count must not pass 8, as a shift
    // of 64 bits or more is undefined.
    void Bytes(uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            _hash ^= (value >> (8 * i)) & 0xffu;
            _hash *= 0x100000001b3ull;
        }
    }
    void U32(uint32_t v) { Bytes(v, 4); }
    void U64(uint64_t v) { Bytes(v, 8); }
    void F32(float v) { U32(BitCast<uint32_t>(v)); }
    void F64(double v) { U64(BitCast<uint64_t>(v)); }
    void Text(const std::string& s) {
        // The length goes first to mark where the text ends, so its bytes cannot be confused with
        // the field after it.
        U64(s.size());
        for (char c : s) Bytes(static_cast<unsigned char>(c), 1);
    }
    template <class E>
    void Enum(E e) {
        U32(static_cast<uint32_t>(e));
    }

    // Members are written one by one because a struct's raw bytes can include padding with no
    // fixed contents. Their order is part of the key.
    void Of(const Envelope& e) {
        Enum(e.kind);
        F32(e.attack);
        F32(e.decay);
        F32(e.sustain);
        F32(e.release);
    }
    void Of(const Pitch& p) {
        F32(p.from);
        F32(p.to);
        Enum(p.shape);
        F32(p.vibratoHz);
        F32(p.vibratoDepth);
    }
    void Of(const Filter& f) {
        F32(f.lowPassFrom);
        F32(f.lowPassTo);
        F32(f.highPass);
    }
    void Of(const Tone& t) {
        F64(t.start);
        F64(t.length);
        Enum(t.wave);
        F32(t.duty);
        Of(t.pitch);
        Of(t.envelope);
        Of(t.filter);
        F32(t.gain);
    }
    void Of(const NoiseBurst& b) {
        F64(b.start);
        F64(b.length);
        Enum(b.colour);
        Of(b.envelope);
        Of(b.filter);
        F32(b.gain);
        U32(b.seed);
    }

    uint64_t value() const { return _hash; }

private:
    uint64_t _hash = 0xcbf29ce484222325ull;
};

}  // namespace

Score::Score(std::string name, int sampleRate, double seconds, bool looping)
    : _name(std::move(name)), _sampleRate(sampleRate), _seconds(seconds), _looping(looping) {}

void Score::Add(const Tone& tone) {
    _steps.push_back({.op = Op::AddTone, .tone = tone});
}

void Score::Add(const NoiseBurst& burst) {
    _steps.push_back({.op = Op::AddNoise, .burst = burst});
}

// Expands to one AddTone step per note at once, so a chord has the same key as those notes added
// by hand.
void Score::AddChord(const Tone& root, std::span<const float> semitones) {
    for (const Tone& note : ChordNotes(root, semitones)) Add(note);
}

void Score::AddArpeggio(const Tone& first, std::span<const float> semitones, double step) {
    for (const Tone& note : ArpeggioNotes(first, semitones, step)) Add(note);
}

// Render fetches this note through its cache and mixes it in at the note's start, where Add hands
// the note straight to the bus. The op is hashed, so swapping one for the other changes the key.
void Score::Play(const Tone& tone) {
    _steps.push_back({.op = Op::PlayTone, .tone = tone});
}

void Score::Play(const NoiseBurst& burst) {
    _steps.push_back({.op = Op::PlayNoise, .burst = burst});
}

void Score::FadeEdges(double fadeInSeconds, double fadeOutSeconds) {
    _steps.push_back({.op = Op::FadeEdges, .first = fadeInSeconds, .second = fadeOutSeconds});
}

void Score::SoftLimit(float knee) {
    _steps.push_back({.op = Op::SoftLimit, .first = knee});
}

void Score::Master(float peakDb) {
    _steps.push_back({.op = Op::Master, .first = peakDb});
}

void Score::Normalise(float peakDb) {
    _steps.push_back({.op = Op::Normalise, .first = peakDb});
}

ClipData Score::Render() const {
    Bus bus(_sampleRate, _seconds, _looping);
    RenderCache cache(_sampleRate);
    for (const Step& s : _steps) {
        switch (s.op) {
            case Op::AddTone:
                bus.Add(s.tone);
                break;
            case Op::AddNoise:
                bus.Add(s.burst);
                break;
            case Op::PlayTone:
                bus.Mix(cache.Get(s.tone), s.tone.start);
                break;
            case Op::PlayNoise:
                bus.Mix(cache.Get(s.burst), s.burst.start);
                break;
            case Op::FadeEdges:
                bus.FadeEdges(s.first, s.second);
                break;
            case Op::SoftLimit:
                bus.SoftLimit(static_cast<float>(s.first));
                break;
            case Op::Master:
                bus.Master(static_cast<float>(s.first));
                break;
            case Op::Normalise:
                bus.Normalise(static_cast<float>(s.first));
                break;
        }
    }
    return bus.ToClip(_name);
}

uint64_t Score::Key() const {
    Digest d;
    d.U64(SynthFingerprint());
    d.Text(_name);
    d.U32(static_cast<uint32_t>(_sampleRate));
    d.F64(_seconds);
    d.U32(_looping ? 1 : 0);
    d.U64(_steps.size());
    for (const Step& s : _steps) {
        d.Enum(s.op);
        // An op left out here would still hash its number but not its settings, and scores
        // differing only in those would share a key.
        switch (s.op) {
            case Op::AddTone:
            case Op::PlayTone:
                d.Of(s.tone);
                break;
            case Op::AddNoise:
            case Op::PlayNoise:
                d.Of(s.burst);
                break;
            case Op::FadeEdges:
            case Op::SoftLimit:
            case Op::Master:
            case Op::Normalise:
                d.F64(s.first);
                d.F64(s.second);
                break;
        }
    }
    return d.value();
}

// Worked out once, on the first call, and kept for the run. The probe must be rendered and never
// asked for its Key, because Key calls this function and would re-enter the static's initialiser.
uint64_t SynthFingerprint() {
    static const uint64_t fingerprint = [] {
        // Every wave, sweep, envelope, filter and noise colour, a note wrapping round a looping bus, the
        // render cache and every finishing step; a few thousand samples in all.
        Score probe("probe", 8000, 0.25, true);
        constexpr std::array<Wave, 4> waves = {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw};
        for (size_t i = 0; i < waves.size(); ++i) {
            // Alternating covers both choices in four tones: sine and triangle take the
            // exponential sweep, ADSR and band filter, square and saw the linear sweep, decay and
            // moving low-pass.
            const bool even = i % 2 == 0;
            Pitch pitch = Pitch::Sweep(220.0f, 1760.0f, even ? SweepShape::Exponential : SweepShape::Linear);
            pitch.vibratoHz = 6.0f;
            pitch.vibratoDepth = 0.02f;
            probe.Add(Tone{
                .start = 0.02 * static_cast<double>(i),
                .length = 0.09,
                .wave = waves[i],
                .duty = 0.3f,
                .pitch = pitch,
                .envelope = even ? Envelope::Adsr(0.01f, 0.02f, 0.6f, 0.02f) : Envelope::Decay(0.002f, 0.03f),
                .filter = even ? Filter::Band(150.0f, 3000.0f) : Filter::LowPassSweep(3500.0f, 300.0f),
                .gain = 0.4f});
        }
        for (NoiseColour colour : {NoiseColour::White, NoiseColour::Pink}) {
            probe.Add(NoiseBurst{.start = 0.1,
                                 .length = 0.05,
                                 .colour = colour,
                                 .envelope = Envelope::Decay(0.001f, 0.01f),
                                 .filter = Filter::Band(500.0f, 2500.0f),
                                 .gain = 0.5f,
                                 .seed = 7});
        }
        Tone late;
        // Ends at 0.29 s on a 0.25 s bus, so the last 0.04 s, 320 samples at 8000 Hz, has to wrap.
        late.start = 0.21;
        late.length = 0.08;
        late.wave = Wave::Square;
        late.pitch = Pitch::Steady(NoteHz(69.5f));
        probe.Play(late);
        // Repeated on purpose, so the cache is asked for the same note twice.
        probe.Play(late);
        probe.AddChord(late, std::array<float, 3>{0.0f, 4.0f, 7.0f});
        probe.FadeEdges(0.005, 0.005);
        probe.SoftLimit(0.5f);
        probe.Master(-3.0f);
        probe.Normalise(-1.0f);
        Digest d;
        // Hashed beside the samples, so changing the version changes every key even when the probe
        // sounds the same.
        d.U32(kSynthVersion);
        // The cast keeps a negative sample's bit pattern: -2 becomes 0xfffe and is mixed as 0xfe,
        // then 0xff.
        for (int16_t s : probe.Render().samples) d.Bytes(static_cast<uint16_t>(s), 2);
        return d.value();
    }();
    return fingerprint;
}

}  // namespace ff::synth
