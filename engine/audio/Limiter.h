// The master bus's peak limiter: every sample that leaves it lies within the ceiling, however many voices
// sum up under it, and a mix that stays under the ceiling passes at unit gain once the gain has recovered.
// It looks ahead: the output is the input delayed by the look-ahead, and the gain falls over that time to
// what the loudest sample in it needs, so a peak is met already turned down instead of being clipped. One
// gain for all channels, so a loud sound on one side does not pull the stereo image over. It runs on the
// sound device's thread, on interleaved float frames, and allocates nothing after it is made.
#pragma once

#include <cstdint>
#include <vector>

namespace ff {

struct LimiterSettings {
    // The highest sample level that leaves the bus [Units: dBFS] [Limit: <= 0]. Under -1 dBFS with a
    // margin for a device that turns the float mix into 16-bit samples.
    float ceilingDb = -1.5f;
    // How far ahead the gain sees, and so how long it takes to fall [Units: s] [Limit: > 0].
    float lookAheadSeconds = 0.0015f;
    // How long the gain takes to come most of the way (63 %) back to 1 after a peak [Units: s] [Limit: > 0].
    float releaseSeconds = 0.08f;
};

class Limiter {
public:
    Limiter(int sampleRate, int channels, const LimiterSettings& settings = {});

    // Limits `frames` frames of interleaved samples in place (a frame: one sample per channel). The output
    // lags the input by LatencyFrames(); the first ones out are silence.
    void Process(float* samples, int frames);

    int LatencyFrames() const { return _lookAhead; }
    float Ceiling() const { return _ceiling; }
    // The least gain applied since the limiter was made or last asked [Limit: 0 to 1].
    float TakeLeastGain();

private:
    int _channels;
    int _lookAhead;  // frames
    float _ceiling;
    float _release;  // share of the way back to 1 per frame

    // The gain each incoming frame needs, and the least of those over the look-ahead window: a queue of
    // candidates, each a frame number and its gain, with gains rising from front to back.
    struct Need {
        int64_t frame;
        float gain;
    };
    std::vector<Need> _needs;  // a ring of _lookAhead + 1
    int _needFront = 0;
    int _needCount = 0;
    float _held = 1.0f;
    // The last _lookAhead held gains and their sum: the gain applied is their mean, a ramp down to a peak.
    std::vector<float> _ramp;
    int _rampAt = 0;
    double _rampSum = 0.0;
    // The delay line, _lookAhead frames of samples.
    std::vector<float> _delay;
    int _delayAt = 0;
    int64_t _frame = 0;
    float _leastGain = 1.0f;
};

}  // namespace ff
