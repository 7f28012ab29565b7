// A sound ready for a backend: interleaved signed 16-bit PCM with its rate and channel count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ff {

struct ClipData {
    std::string name;
    int sampleRate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved when channels > 1

    // Frames (one sample per channel) in the clip; 0 for a clip whose format makes no sense.
    int64_t Frames() const;
    // Seconds; 0 for an empty or malformed clip, so a caller never divides by a zero rate.
    float Length() const;
    // Why a backend cannot play the clip (no samples, a rate or channel count it cannot take, a partial
    // frame), or empty when it can.
    std::string Problem() const;
};

}  // namespace ff
