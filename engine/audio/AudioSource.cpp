#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/GameClips.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"

namespace ff {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    AudioSystem& audio = AudioSystem::Get();
    if (_voice.Valid()) audio.backend().Stop(_voice);
    ClipHandle h = audio.Clip(clip);
    _voice = h.Valid() ? audio.backend().Play(h, heardVolume(), loop, priority) : VoiceHandle{};
}

void AudioSource::Stop() {
    if (_voice.Valid()) AudioSystem::Get().backend().Stop(_voice);
    _voice = VoiceHandle{};
}

bool AudioSource::isPlaying() const { return _voice.Valid() && AudioSystem::Get().backend().IsPlaying(_voice); }

void AudioSource::SetMute(bool muted) {
    mute = muted;
    ApplyVolume();
}

void AudioSource::SetVolume(float v) {
    volume = v;
    ApplyVolume();
}

float AudioSource::heardVolume() const { return mute ? 0.0f : volume * AudioSystem::Get().duck(); }

void AudioSource::ApplyVolume() {
    if (_voice.Valid()) AudioSystem::Get().backend().SetVolume(_voice, heardVolume());
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

AudioSystem& AudioSystem::Get() {
    static AudioSystem system;
    return system;
}

void AudioSystem::Open(bool wantDevice, const std::filesystem::path& clipCache) {
    _backend = OpenAudioBackend(wantDevice);
    _clips.clear();
    _lengths.clear();
    const ClipCache cache(clipCache);
    for (const ClipData& c : LoadGameClips(clipCache.empty() ? nullptr : &cache)) {
        _clips[c.name] = _backend->Load(c);
        _lengths[c.name] = c.Length();
    }
}

AudioBackend& AudioSystem::backend() {
    if (!_backend) Open(false);
    return *_backend;
}

ClipHandle AudioSystem::Clip(const std::string& name) {
    backend();
    auto it = _clips.find(name);
    if (it != _clips.end()) return it->second;
    if (!name.empty() && !_reportedMissing[name]) {
        _reportedMissing[name] = true;
        Log::Error("no sound clip named \"" + name + "\"");
    }
    return ClipHandle{};
}

float AudioSystem::ClipLength(const std::string& name) {
    backend();
    auto it = _lengths.find(name);
    return it == _lengths.end() ? 0.0f : it->second;
}

void AudioSystem::Step(float) {
    const float target = Engine::Get().paused() ? kPausedGain : 1.0f;
    if (_duck != target) {
        const float change = Time::unscaledDeltaTime() / kDuckSeconds * (1.0f - kPausedGain);
        _duck = target < _duck ? std::max(target, _duck - change) : std::min(target, _duck + change);
        if (Scene* scene = Engine::Get().activeScene()) {
            for (AudioSource* source : scene->FindObjectsOfType<AudioSource>()) source->ApplyVolume();
        }
    }
    if (_backend) _backend->Update(Time::unscaledDeltaTime());
}

void AudioSystem::Close() {
    _clips.clear();
    _lengths.clear();
    _backend.reset();
}

void RegisterAudioComponents() { ComponentRegistry::Get().Register<AudioSource>(); }

}  // namespace ff
