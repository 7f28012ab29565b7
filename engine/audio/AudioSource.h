// Sound sources as scene components, and the audio system that owns the backend and the synthesised
// clips. A muted source keeps playing silently, so unmuting brings a looping tune back mid-way. While the
// game stands still under a full-screen advert (Engine::HoldPause) every source steps back to a third of
// its volume, over a quarter of a second, and comes back the same way.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace ff {

class AudioSource : public Component {
    FF_COMPONENT(AudioSource)
public:
    std::string clip;  // a clip name from the game's clip library
    float volume = 1.0f;
    bool loop = false;
    int priority = kDefaultPriority;
    bool mute = false;
    bool playOnAwake = false;

    template <class V>
    void Fields(V& v) {
        v("clip", clip);
        v("volume", volume);
        v("loop", loop);
        v("priority", priority);
        v("mute", mute);
        v("playOnAwake", playOnAwake);
    }

    // Plays the clip from its start (a source already playing starts over).
    void Play();
    void Stop();
    bool isPlaying() const;
    void SetMute(bool muted);
    void SetVolume(float v);
    // The volume given to the backend: the source's, muted or ducked.
    float heardVolume() const;
    VoiceHandle voice() const { return _voice; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    void ApplyVolume();
    VoiceHandle _voice;
};

class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get();  // installed in the Audio phase by InstallEngineSystems

    // Opens the sound device (or falls back to silence) and loads the game's clips, from the clip cache in
    // `clipCache` where it holds them (an empty path: every clip synthesised, nothing written). Without a
    // call, the first use opens the silent backend and synthesises the clips.
    void Open(bool wantDevice, const std::filesystem::path& clipCache = {});
    AudioBackend& backend();
    ClipHandle Clip(const std::string& name);
    float ClipLength(const std::string& name);
    void Step(float dt) override;
    void OnShutdown() override { _duck = 1.0f; }
    void Close();

    // The gain every source is heard at: 1, or lower while the game is paused.
    float duck() const { return _duck; }
    static constexpr float kPausedGain = 0.3f;
    static constexpr float kDuckSeconds = 0.25f;

private:
    AudioSystem() = default;
    std::unique_ptr<AudioBackend> _backend;
    std::map<std::string, ClipHandle, std::less<>> _clips;
    std::map<std::string, float, std::less<>> _lengths;
    std::map<std::string, bool, std::less<>> _reportedMissing;
    float _duck = 1.0f;
};

void RegisterAudioComponents();

}  // namespace ff
