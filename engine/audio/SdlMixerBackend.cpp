#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace ff {
namespace {

std::atomic<bool> gMixerOpen{false};

std::string SdlError() {
    const char* text = SDL_GetError();
    return text && *text ? text : "unknown SDL error";
}

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(VoiceChannels::ClampVolume(volume) * MIX_MAX_VOLUME));
}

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
    if (Mix_OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, options.outputChannels, options.bufferFrames) !=
        0) {
        std::string why = "no sound device opened: " + SdlError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
        return fail(why);
    }
    int frequency = 0;
    uint16_t format = 0;
    int outputChannels = 0;
    if (Mix_QuerySpec(&frequency, &format, &outputChannels) == 0 || frequency <= 0 || outputChannels <= 0) {
        std::string why = "the sound device reports no usable format: " + SdlError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
        return fail(why);
    }
    const int mixChannels =
        Mix_AllocateChannels(std::clamp(options.mixChannels, 1, VoiceChannels::kMaxChannels));
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::unique_ptr<SdlMixerBackend>(
        new SdlMixerBackend(mixChannels, frequency, format, outputChannels, driver ? driver : "unknown"));
}

SdlMixerBackend::SdlMixerBackend(int mixChannels, int frequency, uint16_t format, int outputChannels,
                                 std::string driver)
    : _channels(mixChannels),
      _frequency(frequency),
      _format(format),
      _outputChannels(outputChannels),
      _driver(std::move(driver)) {}

SdlMixerBackend::~SdlMixerBackend() {
    // Channels must let go of the chunks before the PCM under them is freed.
    Mix_HaltChannel(-1);
    for (auto& clip : _clips) Mix_FreeChunk(clip->chunk);
    _clips.clear();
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
    bool ok =
        SDL_AudioStreamPut(stream, clip.samples.data(), bytes) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        owned->pcm.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, owned->pcm.data(), static_cast<int>(owned->pcm.size()));
        ok = got > 0;
        if (ok) owned->pcm.resize(static_cast<size_t>(got));
    }
    SDL_FreeAudioStream(stream);
    if (ok) owned->chunk = Mix_QuickLoad_RAW(owned->pcm.data(), static_cast<Uint32>(owned->pcm.size()));
    if (!ok || !owned->chunk) {
        Log::Error("audio: cannot convert clip '" + clip.name + "': " + SdlError());
        return {};
    }
    _clips.push_back(std::move(owned));
    return ClipHandle{static_cast<int>(_clips.size()) - 1};
}

VoiceHandle SdlMixerBackend::Play(ClipHandle clip, float volume, bool loop, int priority) {
    if (!clip.Valid() || clip.id >= static_cast<int>(_clips.size())) {
        Log::Error("audio: play asked for a clip that was never loaded (" + std::to_string(clip.id) + ")");
        return {};
    }
    const int channel = _channels.Claim(priority, [](int c) { return Mix_Playing(c) != 0; });
    if (channel < 0) return {};
    // Halt first so the replaced voice does not jump to the new voice's volume for a buffer.
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MixerVolume(volume));
    const Clip& owned = *_clips[clip.id];
    if (Mix_PlayChannel(channel, owned.chunk, loop ? -1 : 0) < 0) {
        Log::Error("audio: could not play '" + owned.name + "': " + SdlError());
        return {};
    }
    return _channels.HandleOf(channel);
}

void SdlMixerBackend::Stop(VoiceHandle voice) {
    if (const int channel = _channels.ChannelOf(voice); channel >= 0) Mix_HaltChannel(channel);
}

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

void SdlMixerBackend::Update(double) {}

std::string SdlMixerBackend::Name() const {
    return "sdl2-mixer (" + _driver + ")";
}

}  // namespace ff
