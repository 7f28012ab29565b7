// The backend with no device: voices are silent, yet each one plays for its clip's length in the time
// passed to Update, so a headless run at a fixed frame time hears "sound" start and end like a real one.
#pragma once

#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceChannels.h"

namespace ff {

class SilentBackend final : public AudioBackend {
public:
    // As many channels as the device backend has by default, so voices are dropped and replaced the same
    // way with and without sound.
    explicit SilentBackend(int channels = 32);

    ClipHandle Load(const ClipData& clip) override;
    VoiceHandle Play(ClipHandle clip, float volume, bool loop, int priority) override;
    void Stop(VoiceHandle voice) override;
    bool IsPlaying(VoiceHandle voice) const override;
    void SetVolume(VoiceHandle voice, float volume) override;
    float Volume(VoiceHandle voice) const override;
    void Update(double unscaledSeconds) override;
    std::string Name() const override { return "silent"; }

private:
    struct Clip {
        int64_t frames = 0;
        int sampleRate = 0;
    };
    struct Voice {
        bool active = false;
        bool loop = false;
        int clip = -1;
        double elapsed = 0.0;  // seconds since Play
        float volume = 1.0f;
    };

    bool Sounding(int channel) const;

    VoiceChannels _channels;
    std::vector<Voice> _voices;
    std::vector<Clip> _clips;
};

}  // namespace ff
