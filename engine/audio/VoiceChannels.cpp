/*
 * Hands out a fixed set of channels to voices and turns channels into handles and back. Claim
 * picks a channel and gives it a fresh voice slot, which HandleOf wraps in a handle; ChannelOf
 * goes the other way through _channelOfVoice. A finished voice keeps its slot, and so its handle,
 * until Claim reuses the channel.
 */
#include "engine/audio/VoiceChannels.h"

#include <algorithm>
#include <cmath>

namespace ff {

VoiceChannels::VoiceChannels(int count)
    : _channels(static_cast<size_t>(std::clamp(count, 1, kMaxChannels))) {}

int VoiceChannels::Claim(int priority, const std::function<bool(int)>& busy) {
    priority = ClampPriority(priority);
    int chosen = -1;
    for (int channel = 0; channel < Count(); ++channel) {
        if (!busy(channel)) {
            chosen = channel;
            break;
        }
    }
    if (chosen < 0) {
        for (int channel = 0; channel < Count(); ++channel) {
            const Channel& c = _channels[channel];
            // A larger number means less important. With priorities 1, 5, 5 started 1st, 5th and
            // 3rd, the third channel is chosen.
            if (chosen < 0 || c.priority > _channels[chosen].priority ||
                (c.priority == _channels[chosen].priority && c.started < _channels[chosen].started)) {
                chosen = channel;
            }
        }
        // Equal priority still replaces; a refusal leaves all state untouched.
        if (_channels[chosen].priority < priority) return -1;
    }
    Channel& c = _channels[chosen];
    if (c.voiceSlot != kNoVoice) _voices.Release(c.voiceSlot);
    c.voiceSlot = _voices.Acquire();
    if (c.voiceSlot >= _channelOfVoice.size()) _channelOfVoice.resize(c.voiceSlot + 1, -1);
    _channelOfVoice[c.voiceSlot] = chosen;
    c.started = ++_started;
    c.priority = priority;
    return chosen;
}

VoiceHandle VoiceChannels::HandleOf(int channel) const {
    if (channel < 0 || channel >= Count() || _channels[channel].voiceSlot == kNoVoice) return {};
    return _voices.IdAt<VoiceHandle>(_channels[channel].voiceSlot);
}

int VoiceChannels::ChannelOf(VoiceHandle voice) const {
    // Names must come first, as entries of released slots are not cleared.
    return _voices.Names(voice) ? _channelOfVoice[voice.index] : -1;
}

int VoiceChannels::ClampPriority(int priority) {
    return std::clamp(priority, kHighestPriority, kLowestPriority);
}

float VoiceChannels::ClampVolume(float volume) {
    // NaN fails the comparison and gives 0; positive infinity gives 1.
    if (!std::isfinite(volume)) return volume > 0.0f ? 1.0f : 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace ff
