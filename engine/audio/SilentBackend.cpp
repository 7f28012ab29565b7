/*
 * Imitates playback by keeping time instead of producing sound. Load keeps only a clip's length
 * and rate, Play fills the voice record of a claimed channel, and Update adds the frame time to
 * active voices. Sounding compares that time with the clip's length, and Play, IsPlaying,
 * SetVolume and Volume all rely on its answer.
 */
#include "engine/audio/SilentBackend.h"

#include <cmath>

#include "engine/core/Log.h"

namespace ff {
namespace {

// Steps of 1/60 s do not add up to exactly 0.5 s in floating point; a voice counts as finished within this
// many frames of its end so that it ends on the frame where its length has passed.
constexpr double kFrameTolerance = 1e-6;

}  // namespace

// Sized from _channels.Count() rather than the argument, so that channel numbers index _voices
// directly. This needs _channels to be declared before _voices.
SilentBackend::SilentBackend(int channels) : _channels(channels), _voices(_channels.Count()) {}

ClipHandle SilentBackend::Load(const ClipData& clip) {
    if (std::string problem = clip.Problem(); !problem.empty()) {
        Log::Error("audio: cannot load clip '" + clip.name + "': " + problem);
        return {};
    }
    _clips.push_back(Clip{clip.Frames(), clip.sampleRate});
    return ClipHandle{static_cast<int>(_clips.size()) - 1};
}

VoiceHandle SilentBackend::Play(ClipHandle clip, float volume, bool loop, int priority) {
    if (!clip.Valid() || clip.id >= static_cast<int>(_clips.size())) {
        Log::Error("audio: play asked for a clip that was never loaded (" + std::to_string(clip.id) + ")");
        return {};
    }
    const int channel = _channels.Claim(priority, [this](int c) { return Sounding(c); });
    if (channel < 0) return {};
    // Replacing the whole record restarts the elapsed time and drops whatever the previous voice
    // left behind.
    _voices[channel] = Voice{true, loop, clip.id, 0.0, VoiceChannels::ClampVolume(volume)};
    return _channels.HandleOf(channel);
}

void SilentBackend::Stop(VoiceHandle voice) {
    const int channel = _channels.ChannelOf(voice);
    if (channel >= 0) _voices[channel].active = false;
}

bool SilentBackend::IsPlaying(VoiceHandle voice) const {
    const int channel = _channels.ChannelOf(voice);
    return channel >= 0 && Sounding(channel);
}

void SilentBackend::SetVolume(VoiceHandle voice, float volume) {
    if (const int channel = _channels.ChannelOf(voice); channel >= 0 && Sounding(channel)) {
        _voices[channel].volume = VoiceChannels::ClampVolume(volume);
    }
}

float SilentBackend::Volume(VoiceHandle voice) const {
    const int channel = _channels.ChannelOf(voice);
    return channel >= 0 && Sounding(channel) ? _voices[channel].volume : 0.0f;
}

void SilentBackend::Update(double unscaledSeconds) {
    // A NaN or infinite step would spoil elapsed for good, and a negative one would run voices
    // backwards.
    if (!std::isfinite(unscaledSeconds) || unscaledSeconds < 0.0) {
        Log::Error("audio: frame time " + std::to_string(unscaledSeconds) + " s ignored");
        return;
    }
    for (Voice& voice : _voices) {
        // A voice that has reached its end stays active and keeps counting; Sounding is what
        // reports it as finished.
        if (voice.active) voice.elapsed += unscaledSeconds;
    }
}

bool SilentBackend::Sounding(int channel) const {
    const Voice& voice = _voices[channel];
    if (!voice.active) return false;
    if (voice.loop) return true;
    const Clip& clip = _clips[voice.clip];
    // With 22050 frames at 44100 Hz and steps of 1/60 s, 29 steps give about 21315 frames, still
    // sounding; 30 give about 22050, which is not below 22049.999999, so the voice has ended.
    return voice.elapsed * clip.sampleRate < static_cast<double>(clip.frames) - kFrameTolerance;
}

}  // namespace ff
