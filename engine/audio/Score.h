// A clip's definition as data: the bus it is mixed on and every step of the mix, in order. Rendering a
// score makes those calls on a Bus, so it gives the samples the calls give; its key names the definition
// and the synthesiser that renders it, so a rendering kept from an earlier run can be matched to it
// without rendering anything.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/ClipData.h"
#include "engine/audio/Synth.h"

namespace ff::synth {

// Raise this with every change to the synthesiser (Synth.h, Synth.cpp, Score.cpp) that changes what a
// score renders to: renderings kept on disk are keyed by it. The key also holds the digest of a small
// test rendering made by the running build, so most such changes, and a build whose arithmetic differs,
// miss the old renderings even without it.
inline constexpr uint32_t kSynthVersion = 1;

class Score {
public:
    Score(std::string name, int sampleRate, double seconds, bool looping = false);

    const std::string& name() const { return _name; }

    // The Bus calls of the same names, kept for the rendering.
    void Add(const Tone& tone);
    void Add(const NoiseBurst& burst);
    void AddChord(const Tone& root, std::span<const float> semitones);
    void AddArpeggio(const Tone& first, std::span<const float> semitones, double step);
    // The note rendered once however often the score plays it, then mixed in at its start: a tune plays
    // the same notes bar after bar.
    void Play(const Tone& tone);
    void Play(const NoiseBurst& burst);
    void FadeEdges(double fadeInSeconds, double fadeOutSeconds);
    void SoftLimit(float knee);
    void Master(float peakDb);
    void Normalise(float peakDb);

    ClipData Render() const;
    // A 64-bit digest of the name, the bus, every step (each value bit for bit) and the synthesiser.
    uint64_t Key() const;

private:
    enum class Op : uint8_t {
        AddTone,
        AddNoise,
        PlayTone,
        PlayNoise,
        FadeEdges,
        SoftLimit,
        Master,
        Normalise
    };
    struct Step {
        Op op;
        Tone tone{};
        NoiseBurst burst{};
        double first = 0.0;
        double second = 0.0;
    };

    std::string _name;
    int _sampleRate;
    double _seconds;
    bool _looping;
    std::vector<Step> _steps;
};

// What renderings made by this build of the synthesiser are keyed by: kSynthVersion and the digest of a
// small test score's samples, worked out once.
uint64_t SynthFingerprint();

}  // namespace ff::synth
