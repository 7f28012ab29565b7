/*
 * Turns each source's play, stop, mute and volume calls into backend voice calls, with one shared
 * system holding the backend, the loaded clips and the pause gain. A source keeps just a voice
 * handle, and a new level is heard once it is pushed to the backend. At a scene change
 * OnSceneEnding must come before the old sources are let go: it raises the flag that makes LetGo
 * park looping voices in a list instead of stopping them. Play in the next scene looks in that
 * list first, and Step fades out what stays there.
 */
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
    if (_voice) audio.backend().Stop(_voice);
    if (loop) {
        // The tune the last scene was playing goes on where it is.
        if (VoiceHandle carried = audio.TakeOver(clip)) {
            _voice = carried;
            // Step may already have faded the carried voice, so it is set back to this source's
            // own level.
            ApplyVolume();
            return;
        }
    }
    ClipHandle h = audio.Clip(clip);
    _voice = h.Valid() ? audio.backend().Play(h, heardVolume(), loop, priority) : VoiceHandle{};
}

void AudioSource::Stop() {
    if (_voice) AudioSystem::Get().backend().Stop(_voice);
    _voice = VoiceHandle{};
}

// The null check comes first, so asking a source that never played does not open a backend.
bool AudioSource::isPlaying() const { return _voice && AudioSystem::Get().backend().IsPlaying(_voice); }

void AudioSource::SetMute(bool muted) {
    mute = muted;
    ApplyVolume();
}

void AudioSource::SetVolume(float v) {
    volume = v;
    ApplyVolume();
}

// For example, volume 0.8 at the full pause gain of 0.3 is heard at 0.24.
float AudioSource::heardVolume() const { return mute ? 0.0f : volume * AudioSystem::Get().duck(); }

void AudioSource::ApplyVolume() {
    if (_voice) AudioSystem::Get().backend().SetVolume(_voice, heardVolume());
}

void AudioSource::OnDisable() { LetGo(); }
void AudioSource::OnDestroy() { LetGo(); }

// May run twice for one source: the first call leaves the handle null, so the second does nothing.
void AudioSource::LetGo() {
    AudioSystem& audio = AudioSystem::Get();
    if (loop && audio.CarryingOver() && isPlaying()) {
        audio.CarryOver(clip, _voice, heardVolume());
        _voice = VoiceHandle{};
        return;
    }
    Stop();
}

AudioSystem& AudioSystem::Get() {
    static AudioSystem system;
    return system;
}

void AudioSystem::Open(bool wantDevice, const std::filesystem::path& clipCache, bool followGameClock) {
    // Carried handles belong to the old backend and mean nothing to the new one.
    _carried.clear();
    _backend = OpenAudioBackend(wantDevice, followGameClock);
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
    // The map lookup adds the name as false on its first miss, so each missing name is logged
    // once; an empty name stays silent.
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
    if (!_backend) return;
    const float target = Engine::Get().paused() ? kPausedGain : 1.0f;
    if (_duck != target) {
        // The 0.7 gap is crossed in 0.25 s: a frame of 1/60 s moves the gain by about 0.047. The
        // clamp below lands exactly on the target, which ends the ramp.
        const float change = Time::unscaledDeltaTime() / kDuckSeconds * (1.0f - kPausedGain);
        _duck = target < _duck ? std::max(target, _duck - change) : std::min(target, _duck + change);
        if (Scene* scene = Engine::Get().activeScene()) {
            for (AudioSource* source : scene->FindObjectsOfType<AudioSource>()) source->ApplyVolume();
        }
    }
    const float dt = static_cast<float>(Time::unscaledDeltaTime());
    // The index moves on only when nothing is erased, since erasing shifts the next entry into
    // this slot.
    for (size_t i = 0; i < _carried.size();) {
        Carried& c = _carried[i];
        c.seconds += dt;
        if (c.seconds >= kCarryOverSeconds || !_backend->IsPlaying(c.voice)) {
            _backend->Stop(c.voice);
            _carried.erase(_carried.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A voice carried at 0.6 is at 0.45 after a quarter of a second.
        _backend->SetVolume(c.voice, c.volume * (1.0f - c.seconds / kCarryOverSeconds));
        ++i;
    }
    _backend->Update(Time::unscaledDeltaTime());
}

void AudioSystem::OnSceneEnding(Scene&) {
    // A tune carried over from the scene before this one and not taken on is not carried again.
    StopCarried();
    _sceneEnding = true;
}

void AudioSystem::OnSceneChanged(Scene&) { _sceneEnding = false; }

void AudioSystem::OnShutdown() {
    _duck = 1.0f;
    _sceneEnding = false;
    StopCarried();
}

void AudioSystem::CarryOver(const std::string& clip, VoiceHandle voice, float volume) {
    _carried.push_back({clip, voice, volume, 0.0f});
}

VoiceHandle AudioSystem::TakeOver(const std::string& clip) {
    for (size_t i = 0; i < _carried.size(); ++i) {
        if (_carried[i].clip != clip || !_backend || !_backend->IsPlaying(_carried[i].voice)) continue;
        const VoiceHandle voice = _carried[i].voice;
        // Off the list, the voice is no longer faded or stopped by Step; the caller now owns it.
        _carried.erase(_carried.begin() + static_cast<std::ptrdiff_t>(i));
        return voice;
    }
    return VoiceHandle{};
}

void AudioSystem::StopCarried() {
    for (const Carried& c : _carried) {
        if (_backend) _backend->Stop(c.voice);
    }
    _carried.clear();
}

void AudioSystem::Close() {
    _carried.clear();
    _sceneEnding = false;
    _clips.clear();
    _lengths.clear();
    _backend.reset();
}

void RegisterAudioComponents() { ComponentRegistry::Get().Register<AudioSource>(); }

}  // namespace ff
