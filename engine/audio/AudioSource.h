// Sound sources as scene components, and the audio system that owns the backend and the synthesised
// clips. A muted source keeps playing silently, so unmuting brings a looping tune back mid-way. While the
// game stands still under a full-screen advert (Engine::HoldPause) every source steps back to a third of
// its volume, over a quarter of a second, and comes back the same way. Music goes on across a scene
// change: a looping voice still playing when its scene goes is carried over, and the next scene's source
// that plays the same clip looping takes it on where it is (see AudioSystem).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace ff {

class AudioSource : public Component {
    FF_COMPONENT(AudioSource)
public:
    std::string clip;  // a clip name from the game's clip library (GameClipNames)
    float volume = 1.0f;  // [Limit: 0 to 1]
    bool loop = false;
    int priority = kDefaultPriority;  // 0 the most important [Limit: 0 to 256]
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
    // The voice it plays, or a null handle.
    VoiceHandle voice() const { return _voice; }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    void ApplyVolume();
    // Stops the voice, or hands a looping one over to the next scene while the scene goes.
    void LetGo();
    VoiceHandle _voice;
};

class AudioSystem : public EngineSystem {
public:
    static AudioSystem& Get();  // installed in the Audio phase by InstallEngineSystems

    // Opens the sound device (or falls back to silence) and loads the game's clips, from the clip cache in
    // `clipCache` where it holds them (an empty path: every clip synthesised, nothing written). Without a
    // call, the first use opens the silent backend and synthesises the clips.
    // `followGameClock`: the device plays in step with the frames' time, not the wall clock (headless).
    void Open(bool wantDevice, const std::filesystem::path& clipCache = {}, bool followGameClock = false);
    AudioBackend& backend();
    ClipHandle Clip(const std::string& name);
    float ClipLength(const std::string& name);
    void Step(float dt) override;
    void OnSceneEnding(Scene& scene) override;
    void OnSceneChanged(Scene& scene) override;
    void OnShutdown() override;
    void Close();

    // The gain every source is heard at: 1, or lower while the game is paused.
    float duck() const { return _duck; }
    static constexpr float kPausedGain = 0.3f;
    static constexpr float kDuckSeconds = 0.25f;

    // A carried-over voice nobody takes fades out over this long and stops [Units: s].
    static constexpr float kCarryOverSeconds = 1.0f;
    // While the old scene's objects go: a source whose looping voice is still playing hands it over here
    // instead of stopping it.
    bool CarryingOver() const { return _sceneEnding; }
    void CarryOver(const std::string& clip, VoiceHandle voice, float volume);
    // A carried-over voice of `clip`, taken off the list for a looping source of the new scene; null when
    // there is none.
    VoiceHandle TakeOver(const std::string& clip);

private:
    struct Carried {
        std::string clip;
        VoiceHandle voice;
        float volume;
        float seconds;  // since the scene change
    };

    AudioSystem() = default;
    void StopCarried();

    std::unique_ptr<AudioBackend> _backend;
    std::vector<Carried> _carried;
    bool _sceneEnding = false;
    std::map<std::string, ClipHandle, std::less<>> _clips;
    std::map<std::string, float, std::less<>> _lengths;
    std::map<std::string, bool, std::less<>> _reportedMissing;
    float _duck = 1.0f;
};

void RegisterAudioComponents();

}  // namespace ff
