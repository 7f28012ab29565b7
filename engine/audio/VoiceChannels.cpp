#include "engine/audio/VoiceChannels.h"

#include <algorithm>
#include <cmath>

namespace ff {
namespace {

constexpr int kChannelBits = 16;
constexpr uint64_t kChannelMask = (uint64_t{1} << kChannelBits) - 1;

}  // namespace

VoiceChannels::VoiceChannels(int count) : _slots(static_cast<size_t>(std::clamp(count, 1, kMaxChannels))) {}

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
        // Generations only grow, so the smallest one among equals is the voice that started first.
        for (int channel = 0; channel < Count(); ++channel) {
            const Slot& slot = _slots[channel];
            if (chosen < 0 || slot.priority > _slots[chosen].priority ||
                (slot.priority == _slots[chosen].priority && slot.generation < _slots[chosen].generation)) {
                chosen = channel;
            }
        }
        if (_slots[chosen].priority < priority) return -1;
    }
    _slots[chosen] = Slot{_nextGeneration++, priority};
    return chosen;
}

VoiceHandle VoiceChannels::HandleOf(int channel) const {
    if (channel < 0 || channel >= Count() || _slots[channel].generation == 0) return {};
    return VoiceHandle{(_slots[channel].generation << kChannelBits) | static_cast<uint64_t>(channel)};
}

int VoiceChannels::ChannelOf(VoiceHandle voice) const {
    if (!voice.Valid()) return -1;
    const uint64_t channel = voice.id & kChannelMask;
    if (channel >= static_cast<uint64_t>(Count())) return -1;
    const Slot& slot = _slots[channel];
    if (slot.generation == 0 || slot.generation != (voice.id >> kChannelBits)) return -1;
    return static_cast<int>(channel);
}

int VoiceChannels::ClampPriority(int priority) {
    return std::clamp(priority, kHighestPriority, kLowestPriority);
}

float VoiceChannels::ClampVolume(float volume) {
    if (!std::isfinite(volume)) return volume > 0.0f ? 1.0f : 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace ff
