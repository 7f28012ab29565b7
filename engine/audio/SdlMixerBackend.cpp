#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/core/Log.h"

namespace ff {
namespace {

// Held from the claim in Open until a failed Open or the destructor gives it back. It is atomic so
// that two threads calling Open together cannot both get through.
std::atomic<bool> gMixerOpen{false};

std::string SdlError() {
    const char* text = SDL_GetError();
    return text && *text ? text : "unknown SDL error";
}

// Maps the clamped volume onto the mixer's integer scale, rounding to nearest: 0.5 * 128 gives 64.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(VoiceChannels::ClampVolume(volume) * MIX_MAX_VOLUME));
}

// How long Update waits for a device that follows the game clock before it stops following.
constexpr auto kStalledDevice = std::chrono::seconds(2);
// How long the device's thread, having mixed what the game let it, waits for the game to take it back.
constexpr auto kHandBack = std::chrono::milliseconds(50);

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(const SdlMixerOptions& options, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    bool expected = false;
    if (!gMixerOpen.compare_exchange_strong(expected, true)) return fail("the SDL mixer is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        gMixerOpen = false;
        return fail("SDL audio did not start: " + SdlError());
    }
    // Floating point: SDL sums float voices without clipping, and the master bus brings the sum under its
    // ceiling; a device that takes 16-bit samples gets them converted after the bus.
    if (Mix_OpenAudio(options.frequency, AUDIO_F32SYS, options.outputChannels, options.bufferFrames) != 0) {
        std::string why = "no sound device opened: " + SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
        return fail(why);
    }
    int frequency = 0;
    uint16_t format = 0;
    int outputChannels = 0;
    if (Mix_QuerySpec(&frequency, &format, &outputChannels) == 0 || frequency <= 0 || outputChannels <= 0 ||
        format != AUDIO_F32SYS) {
        std::string why = "the sound device reports no usable format: " + SdlError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
        return fail(why);
    }
    const int mixChannels =
        Mix_AllocateChannels(std::clamp(options.mixChannels, 1, VoiceChannels::kMaxChannels));
    const char* driver = SDL_GetCurrentAudioDriver();
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(
        mixChannels, frequency, format, outputChannels, driver ? driver : "unknown", options.masterBus));
    Mix_SetPostMix(&SdlMixerBackend::MasterBus, backend.get());
    if (options.followGameClock && !backend->FollowGameClock()) {
        backend.reset();
        return fail("the sound device cannot follow the game clock: the mixer's device was not found");
    }
    return backend;
}

SdlMixerBackend::SdlMixerBackend(int mixChannels, int frequency, uint16_t format, int outputChannels,
                                 std::string driver, const LimiterSettings& masterBus)
    : _channels(mixChannels),
      _frequency(frequency),
      _format(format),
      _outputChannels(outputChannels),
      _driver(std::move(driver)),
      _limiter(frequency, outputChannels, masterBus) {}

bool SdlMixerBackend::FollowGameClock() {
    // The mixer does not name the device it opened; it is the one device of this process that plays.
    uint32_t found = 0;
    for (SDL_AudioDeviceID id = 2; id < 64; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
            if (found != 0) return false;
            found = id;
        }
    }
    if (found == 0) return false;
    // Held from now on: the device's thread mixes only while Update lets go of it.
    SDL_LockAudioDevice(found);
    _device = found;
    return true;
}

void SdlMixerBackend::MasterBus(void* self, uint8_t* stream, int bytes) {
    auto* backend = static_cast<SdlMixerBackend*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(backend->_outputChannels));
    backend->_limiter.Process(reinterpret_cast<float*>(stream), frames);
    float least = backend->_limiter.TakeLeastGain();
    float was = backend->_leastGain.load(std::memory_order_relaxed);
    while (least < was && !backend->_leastGain.compare_exchange_weak(was, least, std::memory_order_relaxed)) {
    }
    {
        std::lock_guard<std::mutex> hold(backend->_mixedLock);
        backend->_mixed += frames;
    }
    backend->_mixedMore.notify_one();
    if (backend->_mixed.load() >= backend->_due.load()) {
        // Far enough: hold on to the device (the mixer holds it during this callback) until the game is
        // about to take it back, so the device does not mix on while the game wakes up. Never for long: a
        // game that does not come is not waited for.
        const auto until = std::chrono::steady_clock::now() + kHandBack;
        while (!backend->_taking.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

float SdlMixerBackend::TakeLeastMasterGain() {
    return _leastGain.exchange(1.0f);
}

SdlMixerBackend::~SdlMixerBackend() {
    // After this no mixer callback is running or will run into this object.
    Mix_SetPostMix(nullptr, nullptr);
    // Channels must let go of the chunks before the PCM under them is freed.
    Mix_HaltChannel(-1);
    for (auto& clip : _clips) Mix_FreeChunk(clip->chunk);
    _clips.clear();
    // Following the game clock the device is held until here (so it mixes nothing more of this run); its
    // thread must be free to run for the mixer to close it.
    if (_device != 0) SDL_UnlockAudioDevice(_device);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerOpen = false;
}

ClipHandle SdlMixerBackend::Load(const ClipData& clip) {
    if (std::string problem = clip.Problem(); !problem.empty()) {
        Log::Error("audio: cannot load clip '" + clip.name + "': " + problem);
        return {};
    }
    // SDL measures buffers in int bytes; no game clip comes near that, but a broken one must not overflow it.
    const double convertedBytes = static_cast<double>(clip.Frames()) * _frequency / clip.sampleRate *
                                  _outputChannels * SDL_AUDIO_BITSIZE(_format) / 8.0;
    // One second of 22050 Hz mono on a 44100 Hz stereo 16-bit device is 44100 bytes in and 176400
    // out. Both are computed as doubles, so the check itself cannot overflow, and the limit is
    // half of what an int holds.
    const double inputBytes = static_cast<double>(clip.samples.size()) * sizeof(int16_t);
    if (std::max(convertedBytes, inputBytes) > std::numeric_limits<int>::max() / 2.0) {
        Log::Error("audio: cannot load clip '" + clip.name + "': too long");
        return {};
    }
    // The mixer plays raw chunks only in the device's own format, so resample and re-channel once here.
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate, _format,
                           static_cast<Uint8>(_outputChannels), _frequency);
    if (!stream) {
        Log::Error("audio: cannot convert clip '" + clip.name + "': " + SdlError());
        return {};
    }
    auto owned = std::make_unique<Clip>();
    owned->name = clip.name;
    const int bytes = static_cast<int>(clip.samples.size() * sizeof(int16_t));
    // The flush makes the stream hand over the tail it holds back for resampling; without it the
    // end of the clip could be missing.
    bool ok =
        SDL_AudioStreamPut(stream, clip.samples.data(), bytes) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        owned->pcm.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, owned->pcm.data(), static_cast<int>(owned->pcm.size()));
        // Both an error (-1) and an empty result count as failure.
        ok = got > 0;
        if (ok) owned->pcm.resize(static_cast<size_t>(got));
    }
    SDL_FreeAudioStream(stream);
    // The chunk keeps a raw pointer into pcm, so it is made only after the last resize, and pcm
    // must not change size afterwards.
    if (ok) owned->chunk = Mix_QuickLoad_RAW(owned->pcm.data(), static_cast<Uint32>(owned->pcm.size()));
    if (!ok || !owned->chunk) {
        Log::Error("audio: cannot convert clip '" + clip.name + "': " + SdlError());
        return {};
    }
    _clips.push_back(std::move(owned));
    // The id is the index in _clips. Clips are removed only in the destructor, so an id stays good
    // for the backend's lifetime.
    return ClipHandle{static_cast<int>(_clips.size()) - 1};
}

VoiceHandle SdlMixerBackend::Play(ClipHandle clip, float volume, bool loop, int priority) {
    if (!clip.Valid() || clip.id >= static_cast<int>(_clips.size())) {
        Log::Error("audio: play asked for a clip that was never loaded (" + std::to_string(clip.id) + ")");
        return {};
    }
    // The callback lets Claim ask the mixer which channels are still sounding.
    const int channel = _channels.Claim(priority, [](int c) { return Mix_Playing(c) != 0; });
    if (channel < 0) return {};
    // Halt first so the replaced voice does not jump to the new voice's volume for a buffer.
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MixerVolume(volume));
    const Clip& owned = *_clips[clip.id];
    // A loop count of -1 repeats until halted; 0 plays the clip once.
    if (Mix_PlayChannel(channel, owned.chunk, loop ? -1 : 0) < 0) {
        Log::Error("audio: could not play '" + owned.name + "': " + SdlError());
        return {};
    }
    return _channels.HandleOf(channel);
}

void SdlMixerBackend::Stop(VoiceHandle voice) {
    if (const int channel = _channels.ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

// Nothing here tells _channels when a clip runs out, so the mixer is asked as well.
bool SdlMixerBackend::IsPlaying(VoiceHandle voice) const {
    const int channel = _channels.ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerBackend::SetVolume(VoiceHandle voice, float volume) {
    if (const int channel = _channels.ChannelOf(voice); channel >= 0)
        Mix_Volume(channel, MixerVolume(volume));
}

float SdlMixerBackend::Volume(VoiceHandle voice) const {
    const int channel = _channels.ChannelOf(voice);
    if (channel < 0 || Mix_Playing(channel) == 0) return 0.0f;
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

void SdlMixerBackend::Update(double unscaledSeconds) {
    if (_device == 0 || !std::isfinite(unscaledSeconds) || unscaledSeconds < 0.0) return;
    _gameSeconds += unscaledSeconds;
    const auto due = static_cast<int64_t>(std::llround(_gameSeconds * _frequency));
    // Ahead already (the device mixes a buffer at a time): it stays held until the game catches up.
    if (_mixed.load() >= due) return;
    _due = due;
    _taking = false;
    SDL_UnlockAudioDevice(_device);
    bool kept = true;
    {
        std::unique_lock<std::mutex> hold(_mixedLock);
        kept = _mixedMore.wait_for(hold, kStalledDevice, [&] { return _mixed.load() >= due; });
    }
    _taking = true;
    if (!kept) {
        // A device that takes nothing would hold the game for ever: play on in real time instead.
        Log::Error("audio: the sound device took no sound for " + std::to_string(kStalledDevice.count()) +
                   " s; it no longer follows the game clock");
        _device = 0;
        _due = std::numeric_limits<int64_t>::max();
        return;
    }
    SDL_LockAudioDevice(_device);
}

std::string SdlMixerBackend::Name() const {
    return "sdl2-mixer (" + _driver + ")";
}

}  // namespace ff
