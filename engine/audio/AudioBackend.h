// What the engine plays sound through: clips are loaded once, then played as voices that the caller
// can stop, re-volume and ask about. A device backend and a silent one implement it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/ClipData.h"
#include "engine/core/Id.h"

namespace ff {

// Priority numbers as the game uses them: 0 is the most important sound, 256 the least.
inline constexpr int kHighestPriority = 0;
inline constexpr int kLowestPriority = 256;
inline constexpr int kDefaultPriority = 128;

struct ClipHandle {
    int id = -1;
    bool Valid() const { return id >= 0; }
    friend bool operator==(const ClipHandle&, const ClipHandle&) = default;
};

// Names one playing of a clip. It stays tied to that playing: once the voice ends and its channel
// plays something else, the old handle reports not playing and Stop/SetVolume on it do nothing. A null
// handle (false) names no voice.
using VoiceHandle = Id<struct VoiceTag>;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Makes a clip playable; an empty or malformed clip logs one error and gives an invalid handle.
    virtual ClipHandle Load(const ClipData& clip) = 0;
    // Starts the clip from its beginning. Volume is 0..1, priority 0..256 (see above). When every
    // channel is busy the least important playing voice (the oldest among equals) gives up its channel,
    // unless all of them are more important than this one: then nothing plays and the handle is invalid.
    virtual VoiceHandle Play(ClipHandle clip, float volume, bool loop, int priority) = 0;
    virtual void Stop(VoiceHandle voice) = 0;
    virtual bool IsPlaying(VoiceHandle voice) const = 0;
    virtual void SetVolume(VoiceHandle voice, float volume) = 0;
    // The volume a playing voice was last given (0..1), or 0 for one that is not playing.
    virtual float Volume(VoiceHandle voice) const = 0;
    // Once per frame with the frame's unscaled time (a paused or slowed game still hears time pass).
    virtual void Update(double unscaledSeconds) = 0;
    virtual std::string Name() const = 0;
};

// The sound device through SDL2_mixer when wantDevice is set and a device opens; otherwise, with one
// log line saying so, the silent backend, so the game always has somewhere to play its sounds. With
// followGameClock the device plays in step with the time given to Update rather than in real time
// (SdlMixerOptions::followGameClock).
std::unique_ptr<AudioBackend> OpenAudioBackend(bool wantDevice, bool followGameClock = false);

}  // namespace ff
