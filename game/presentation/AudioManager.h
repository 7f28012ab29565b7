// The sound manager of every scene: turns the scene's sound table into one sound object per entry, plays
// and stops sounds by name, holds three sources callers start directly, and carries the sound and
// vibration settings between the preference store, the settings screen and the haptics service.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace fortfall {

struct Sound {
    std::string name;
    std::string clip;
    float volume = 0.75f;
    float volumeVariance = 0.1f;
    int prirority = 128;
    float pitch = 1.0f;
    float pitchVariance = 0.1f;
    bool loop = false;
    ff::Ref<ff::AudioSource> source;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("clip", clip);
        v("volume", volume);
        v("volumeVariance", volumeVariance);
        v("prirority", prirority);
        v("pitch", pitch);
        v("pitchVariance", pitchVariance);
        v("loop", loop);
    }
};

class AudioManager : public ff::Component {
    FF_COMPONENT(AudioManager)
public:
    inline static AudioManager* instance = nullptr;

    ff::Ref<ff::AudioSource> diamondClip;
    ff::Ref<ff::AudioSource> burstSound;
    ff::Ref<ff::AudioSource> coinCollect;
    std::vector<Sound> sounds;
    bool isMute = false;
    int soundVal = 1;
    int vibrateVal = 1;

    template <class V>
    void Fields(V& v) {
        v("diamondClip", diamondClip);
        v("burstSound", burstSound);
        v("coinCollect", coinCollect);
        v("sounds", sounds);
        v("isMute", isMute);
    }
    static void Methods(ff::MethodTable<AudioManager>& m) {
        m("PlayAudio", &AudioManager::PlayAudio);
        m("StopAllAudios", &AudioManager::StopAllAudios);
        m("PlayAllAudios", &AudioManager::PlayAllAudios);
        m("Mute", &AudioManager::Mute);
        m("UnMute", &AudioManager::UnMute);
        m("VibrationToggleOn", &AudioManager::VibrationToggleOn);
        m("VibrationToggleOff", &AudioManager::VibrationToggleOff);
        m("ClickSound", &AudioManager::ClickSound);
        m("PlayButton", &AudioManager::PlayButton);
        m("DestroyCastle", &AudioManager::DestroyCastle);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Starts the named sound after `_time` seconds of game time (a wait of 0 starts it next frame).
    void Play(const std::string& sound, float _time);
    void PlayAudio(const std::string& audioName) { Play(audioName, 0.0f); }
    void Stop(const std::string& sound, float _time);
    void StopAllAudios();
    void PlayAllAudios();
    void Mute();
    void UnMute();
    void VibrationToggleOn();
    void VibrationToggleOff();
    void ClickSound() { Play("Click", 0.0f); }
    void PlayButton() { Play("PlayButton", 0.0f); }
    void DestroyCastle();

    // Named plays that started, by name, over the whole run (for the headless report).
    static std::map<std::string, int>& PlayCounts();

private:
    ff::Routine PlayAfter(ff::Ref<ff::AudioSource> source, std::string name, float seconds);
    std::vector<ff::Ref<ff::GameObject>> soundsObjects;
    bool once = false;
};

}  // namespace fortfall
