// Channel bookkeeping both backends share: a fixed number of channels, which one a new voice gets (a free
// one, else the least important playing voice's), and voice handles that go stale when a channel is reused.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace ff {

class VoiceChannels {
public:
    static constexpr int kMaxChannels = 4096;

    explicit VoiceChannels(int count);

    int Count() const { return static_cast<int>(_slots.size()); }

    // The channel for a new voice of `priority`, now marked as that voice's, or -1 when every channel is
    // busy with a more important voice. `busy(channel)` says whether a channel is still sounding. A free
    // channel is taken first; else the least important voice, the oldest among equals, is replaced.
    int Claim(int priority, const std::function<bool(int)>& busy);

    VoiceHandle HandleOf(int channel) const;
    // The channel the voice is on, or -1 for an invalid handle or once its channel has taken a newer voice.
    int ChannelOf(VoiceHandle voice) const;

    static int ClampPriority(int priority);
    // Volumes outside 0..1 (or not numbers) are brought into range rather than refused.
    static float ClampVolume(float volume);

private:
    struct Slot {
        uint64_t generation = 0;  // 0 until the channel's first voice; later ones count up across channels
        int priority = kLowestPriority;
    };

    std::vector<Slot> _slots;
    uint64_t _nextGeneration = 1;
};

}  // namespace ff
