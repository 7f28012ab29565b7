// Plays through the sound device with SDL2_mixer: clips become mixer chunks over PCM converted to the
// device's format (owned here), voices are mixer channels handed out by priority. The mixer sums the voices
// in floating point, so a loud moment never clips inside the sum, and the sum goes through the master bus
// (Limiter.h) on its way to the device: nothing leaves it above the bus's ceiling.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/VoiceChannels.h"

struct Mix_Chunk;

namespace ff {

struct SdlMixerOptions {
    int frequency = 44100;  // [Units: Hz]; the device may choose another
    int outputChannels = 2;
    // Sample frames per device buffer: about 23 ms at 44.1 kHz, small enough that a tap is heard at once.
    int bufferFrames = 1024;
    int mixChannels = 32;  // voices at once [Limit: 1 to VoiceChannels::kMaxChannels]
    LimiterSettings masterBus;
    // For a game clock that is not the wall clock (headless): the device mixes only as far as the time
    // passed to Update, and Update waits until it has. So a run at any speed sounds as it would in real
    // time, and SDL's disk driver at a millisecond a buffer (SDL_DISKAUDIODELAY=1) writes a run's mix about
    // as fast as the game plays it. (With no delay at all the driver's thread takes the device back before
    // a busy machine wakes the game, and runs ahead by a second or more.)
    bool followGameClock = false;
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
    // The mixer runs on SDL's audio thread; there is nothing to do per frame unless it follows the game
    // clock (above).
    void Update(double unscaledSeconds) override;
    std::string Name() const override;

    int MixChannels() const { return _channels.Count(); }
    // Frames the master bus has passed to the device so far.
    int64_t MixedFrames() const { return _mixed.load(); }
    // The least gain the master bus applied since the last call (1: nothing was turned down).
    float TakeLeastMasterGain();

private:
    struct Clip {
        std::string name;
        std::vector<uint8_t> pcm;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };

    SdlMixerBackend(int mixChannels, int frequency, uint16_t format, int outputChannels, std::string driver,
                    const LimiterSettings& masterBus);
    static void MasterBus(void* self, uint8_t* stream, int bytes);
    bool FollowGameClock();

    VoiceChannels _channels;
    int _frequency;
    uint16_t _format;
    int _outputChannels;
    std::string _driver;
    std::vector<std::unique_ptr<Clip>> _clips;
    Limiter _limiter;  // on the device's thread, inside the mixer's callback
    std::atomic<int64_t> _mixed{0};
    std::atomic<float> _leastGain{1.0f};
    // Following the game clock: the device the mixer opened, held locked between Updates.
    uint32_t _device = 0;
    double _gameSeconds = 0.0;
    std::mutex _mixedLock;
    std::condition_variable _mixedMore;
    // The frames the game has let the device mix, and whether the game is on its way to take the device
    // back: the device's thread, having mixed them, waits for that before it lets go of the device.
    std::atomic<int64_t> _due{std::numeric_limits<int64_t>::max()};
    std::atomic<bool> _taking{false};
};

}  // namespace ff
