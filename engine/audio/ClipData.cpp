/*
 * Works out a clip's length from its format and sample count, and names the first reason why it
 * cannot be played.
 */
#include "engine/audio/ClipData.h"

namespace ff {

int64_t ClipData::Frames() const {
    if (sampleRate <= 0 || channels <= 0) return 0;
    // Whole frames only: 5 samples in 2 channels make 2 frames.
    return static_cast<int64_t>(samples.size()) / channels;
}

float ClipData::Length() const {
    if (sampleRate <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(Frames()) / sampleRate);
}

std::string ClipData::Problem() const {
    if (sampleRate < 1000 || sampleRate > 384000) return "sample rate " + std::to_string(sampleRate) + " Hz";
    if (channels != 1 && channels != 2) return std::to_string(channels) + " channels";
    if (samples.empty()) return "no samples";
    if (samples.size() % static_cast<size_t>(channels) != 0) return "a partial last frame";
    return {};
}

}  // namespace ff
