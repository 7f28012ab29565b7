// Plays through the sound device with SDL2_mixer: clips become mixer chunks over PCM converted to the
// device's format (owned here), voices are mixer channels handed out by priority.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceChannels.h"

struct Mix_Chunk;

namespace ff {

struct SdlMixerOptions {
    int frequency = 44100;
    int outputChannels = 2;
    // Sample frames per device buffer: about 23 ms at 44.1 kHz, small enough that a tap is heard at once.
    int bufferFrames = 1024;
    int mixChannels = 32;
};

class SdlMixerBackend final : public AudioBackend {
public:
    // Starts SDL's audio and opens the device; nullptr, with the reason in `error`, when either fails. The
    // mixer is one per process, so a second backend will not open while the first is alive.
    static std::unique_ptr<SdlMixerBackend> Open(const SdlMixerOptions& options, std::string* error);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    ClipHandle Load(const ClipData& clip) override;
    VoiceHandle Play(ClipHandle clip, float volume, bool loop, int priority) override;
    void Stop(VoiceHandle voice) override;
    bool IsPlaying(VoiceHandle voice) const override;
    void SetVolume(VoiceHandle voice, float volume) override;
    float Volume(VoiceHandle voice) const override;
    // The mixer runs on SDL's audio thread; there is nothing to do per frame.
    void Update(double unscaledSeconds) override;
    std::string Name() const override;

    int MixChannels() const { return _channels.Count(); }

private:
    struct Clip {
        std::string name;
        std::vector<uint8_t> pcm;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };

    SdlMixerBackend(int mixChannels, int frequency, uint16_t format, int outputChannels, std::string driver);

    VoiceChannels _channels;
    int _frequency;
    uint16_t _format;
    int _outputChannels;
    std::string _driver;
    std::vector<std::unique_ptr<Clip>> _clips;
};

}  // namespace ff
