/*
 * Builds a child object with an audio source for each sound table entry, then finds sounds by
 * comparing object names. Play hands the start to the PlayAfter routine, which waits, starts the
 * source and counts the play. Muting acts on the sources and is stored under a different key from
 * the one that makes Play and Stop return early. Start relies on the objects and settings that
 * Awake prepares.
 */
#include "game/presentation/AudioManager.h"

#include "engine/core/Engine.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/prefs/Prefs.h"
#include "game/economy/SaveKeys.h"

namespace fortfall {

// The map is static, so the counts carry on when another manager takes over.
std::map<std::string, int>& AudioManager::PlayCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

void AudioManager::Awake() {
    instance = this;
    ff::Scene* scene = gameObject().scene();
    for (Sound& s : sounds) {
        if (!scene) break;
        ff::GameObject* go = scene->CreateGameObject(s.name, &transform());
        auto* source = go->AddComponent<ff::AudioSource>();
        source->clip = s.clip;
        source->volume = s.volume;
        source->loop = s.loop;
        source->priority = s.prirority;
        soundsObjects.emplace_back(go);
    }
    soundVal = ff::Prefs::GetInt(SaveKeys::Sound, 1);
    vibrateVal = ff::Prefs::GetInt(SaveKeys::Vibration, 1);
}

void AudioManager::OnDestroy() {
    // A newer manager may already have set the pointer in its own Awake; destroying the older one
    // must not clear it.
    if (instance == this) instance = nullptr;
}

void AudioManager::Start() {
    Play("Background", 0.0f);
    if (soundVal != 0) UnMute();
    else Mute();
    ff::Haptics().SetEnabled(vibrateVal != 0);
}

void AudioManager::Play(const std::string& sound, float _time) {
    if (ff::Prefs::GetInt(SaveKeys::SoundOn, 0) == 1) return;
    for (auto& obj : soundsObjects) {
        if (!obj || obj->name != sound) continue;
        StartRoutine(PlayAfter(obj->GetComponent<ff::AudioSource>(), sound, _time));
    }
}

// The name is taken by value because the routine outlives the caller's string. The source can be
// destroyed during the wait, so it is tested afterwards.
ff::Routine AudioManager::PlayAfter(ff::Ref<ff::AudioSource> source, std::string name, float seconds) {
    co_await ff::WaitSeconds(seconds);
    if (!source) co_return;
    source->Play();
    PlayCounts()[name] += 1;
}

void AudioManager::Stop(const std::string& sound, float) {
    if (ff::Prefs::GetInt(SaveKeys::SoundOn, 0) == 1) return;
    for (auto& obj : soundsObjects) {
        if (!obj || obj->name != sound) continue;
        if (auto* source = obj->GetComponent<ff::AudioSource>()) source->Stop();
    }
}

// Sets the mute flag and stops nothing, so PlayAllAudios only has to lift the flag and restarts no
// sound.
void AudioManager::StopAllAudios() {
    for (auto& obj : soundsObjects) {
        if (!obj) continue;
        if (auto* source = obj->GetComponent<ff::AudioSource>()) source->SetMute(true);
    }
}

void AudioManager::PlayAllAudios() {
    for (auto& obj : soundsObjects) {
        if (!obj) continue;
        if (auto* source = obj->GetComponent<ff::AudioSource>()) source->SetMute(false);
    }
}

void AudioManager::Mute() {
    StopAllAudios();
    ff::Prefs::SetInt(SaveKeys::Sound, 0);
}

void AudioManager::UnMute() {
    PlayAllAudios();
    ff::Prefs::SetInt(SaveKeys::Sound, 1);
}

void AudioManager::VibrationToggleOn() {
    ff::Haptics().SetEnabled(true);
    ff::Prefs::SetInt(SaveKeys::Vibration, 1);
}

void AudioManager::VibrationToggleOff() {
    ff::Haptics().SetEnabled(false);
    ff::Prefs::SetInt(SaveKeys::Vibration, 0);
}

void AudioManager::DestroyCastle() {
    // The flag is never cleared, so repeated calls ask for the sound one time per manager.
    if (once) return;
    once = true;
    Play("DestroyCastle", 0.0f);
}

}  // namespace fortfall
