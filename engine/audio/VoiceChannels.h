// Channel bookkeeping both backends share: a fixed number of channels, which one a new voice gets (a free
// one, else the least important playing voice's), and voice handles that go stale when their voice ends.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Id.h"

namespace ff {

class VoiceChannels {
public:
    static constexpr int kMaxChannels = 4096;

    explicit VoiceChannels(int count);

    int Count() const { return static_cast<int>(_channels.size()); }

    // The channel for a new voice of `priority`, now marked as that voice's, or -1 when every channel is
    // busy with a more important voice. `busy(channel)` says whether a channel is still sounding. A free
    // channel is taken first; else the least important voice, the oldest among equals, is replaced.
    int Claim(int priority, const std::function<bool(int)>& busy);

    // The voice on a channel, or a null handle for one that has had none.
    VoiceHandle HandleOf(int channel) const;
    // The channel the voice is on, or -1 for a null handle or once its channel has taken a newer voice.
    int ChannelOf(VoiceHandle voice) const;

    static int ClampPriority(int priority);
    // Volumes outside 0..1 (or not numbers) are brought into range rather than refused.
    static float ClampVolume(float volume);

private:
    struct Channel {
        uint32_t voiceSlot = kNoVoice;  // in _voices
        uint64_t started = 0;           // when its voice started, counted in voices: the oldest has the least
        int priority = kLowestPriority;
    };
    static constexpr uint32_t kNoVoice = UINT32_MAX;

    std::vector<Channel> _channels;
    // A voice's id is its slot here; the slot keeps the channel, and is freed when the channel's next voice
    // starts, so at most one slot per channel is taken.
    IdSlots _voices;
    std::vector<int> _channelOfVoice;
    uint64_t _started = 0;
};

}  // namespace ff
