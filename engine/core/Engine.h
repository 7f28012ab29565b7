// The engine's runtime: the frame loop in its fixed phases (FramePhase.h), the scene manager, destroys,
// delayed calls, routines, and the systems (contacts, path agents, animators, tweens, sound, cameras) that
// the platform installs into the phases once at start-up.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FramePhase.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace ff {

class PreferenceStore;

// A service installed into one phase of the frame loop.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Its work in its phase: once per fixed step (dt the fixed step) in Contacts, once per frame elsewhere
    // (dt the scaled frame time; Time has the unscaled one).
    virtual void Step(float dt) { (void)dt; }
    // The active scene is about to be replaced: its objects are all still there.
    virtual void OnSceneEnding(Scene& scene) { (void)scene; }
    // The active scene has changed: the old one's objects are gone, the new one is not awake yet.
    virtual void OnSceneChanged(Scene& scene) { (void)scene; }
    // Engine::Shutdown: what the system holds for the run that ended goes (it stays installed).
    virtual void OnShutdown() {}
};

// Wall time per phase over the frames since timing was switched on (profiles; off by default).
struct PhaseTimes {
    std::array<double, kFramePhaseCount> seconds{};
    uint64_t frames = 0;
};

struct SceneEntry {
    std::string name;
    std::string file;  // path of the scene file
};

// Loads a scene file into a scene that is not awake yet; returns null with `error` set on failure.
using SceneLoaderFn = std::function<std::unique_ptr<Scene>(const SceneEntry&, int buildIndex, std::string& error)>;

struct AppSettings {
    int targetFrameRate = -1;
    bool neverSleep = false;
    // The run was started with the development aids (--dev): the way to the test menu shows.
    bool developmentAids = false;
};

class Engine {
public:
    static Engine& Get();

    // One frame of `unscaledDelta` seconds: the phases from Contacts to Camera.
    void Tick(double unscaledDelta);

    // Scenes.
    void SetSceneList(std::vector<SceneEntry> scenes) { _sceneList = std::move(scenes); }
    const std::vector<SceneEntry>& sceneList() const { return _sceneList; }
    void SetSceneLoader(SceneLoaderFn loader) { _loader = std::move(loader); }
    int BuildIndexOf(std::string_view name) const;
    // Replaces the active scene at the end of this frame; async: at the end of the next frame.
    void LoadScene(int buildIndex, bool async = false);
    void LoadScene(std::string_view name, bool async = false);
    // Loads at once (used at start-up and by tools); false with the error logged on failure.
    bool LoadSceneNow(int buildIndex);
    // Installs a scene built in code (tests) as the active scene and wakes it.
    Scene& SetActiveScene(std::unique_ptr<Scene> scene);
    Scene* activeScene() const { return _active.get(); }
    const std::string& lastSceneError() const { return _lastSceneError; }
    void DontDestroyOnLoad(GameObject& object);

    // Destroys.
    void Destroy(GameObject* object, float delaySeconds = -1.0f);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);

    // Delayed named calls.
    void Invoke(Component& target, std::string_view method, float seconds);
    void CancelInvokes(const Component& target);

    RoutineScheduler& routines() { return _routines; }

    // The pause of the game under a screen that takes the player's whole attention (a full-screen
    // advert). While anything holds it no game time passes: the scaled clock stands still, and no fixed
    // step or contact, no Start or Update of a component of the active scene, no path agent, animator,
    // routine, tween, delayed call or delayed destroy and no camera moves. What is kept across scene loads
    // (the screens above every scene) still starts and updates, canvases are laid out, service callbacks
    // arrive, end-of-frame destroys and scene loads happen, sound plays and the platform draws. A hold or
    // release takes effect from the next frame; a holder that is destroyed holds no longer.
    void HoldPause(const Object& holder);
    void ReleasePause(const Object& holder);
    bool paused() const;

    // Puts a system into a phase; systems of one phase run in the order they were installed. Installing
    // the same system again does nothing (false). Done once, at start-up (InstallEngineSystems); a system
    // installed while a scene is active hears OnSceneChanged for it at once.
    bool Install(FramePhase phase, EngineSystem& system);
    bool IsInstalled(const EngineSystem& system) const;

    // Per-phase wall time, for profiles. Switching timing on starts the count again.
    void SetPhaseTiming(bool on);
    const PhaseTimes& phaseTimes() const { return _phaseTimes; }

    AppSettings& app() { return _app; }
    PreferenceStore* prefs() const { return _prefs; }
    void SetPrefs(PreferenceStore* prefs) { _prefs = prefs; }

    void Quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }
    // Tells every live component that the application is quitting.
    void NotifyApplicationQuit();
    // Ends the run: every scene and object goes, systems forget the run (they stay installed). The engine
    // can be used again.
    void Shutdown();

private:
    friend class Lifecycle;
    Engine() = default;
    // Bookkeeping of the object model, driven by Lifecycle.
    void OnComponentAttached(Component& c);
    void OnComponentDetached(Component& c);
    void QueueStart(Component& c);

    void RunPhase(FramePhase phase, float dt);
    void BeginPhase() {
        if (_timing) _phaseStart = Now();
    }
    void EndPhase(FramePhase phase);
    static double Now();
    void RunFixedSteps();
    void RunStarts(bool paused);
    void RunUpdates(bool paused);
    bool RunsWhilePaused(const Component& c) const;
    void RunDelayed();
    void RunEndOfFrame();
    void DestroyNow(GameObject* object);
    void SwitchScene(std::unique_ptr<Scene> next);

    std::vector<SceneEntry> _sceneList;
    SceneLoaderFn _loader;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    std::string _lastSceneError;
    int _pendingLoad = -1;
    int _pendingLoadFrames = 0;

    std::vector<Component*> _updateList;
    size_t _updateHoles = 0;
    std::vector<Handle> _startQueue;
    std::vector<Handle> _endOfFrameDestroys;
    struct DelayedDestroy {
        Handle object;
        double due;
    };
    std::vector<DelayedDestroy> _delayedDestroys;
    struct DelayedCall {
        Handle target;
        std::string method;
        double due;
    };
    std::vector<DelayedCall> _delayedCalls;

    RoutineScheduler _routines;
    std::vector<Handle> _pauseHolders;
    std::array<std::vector<EngineSystem*>, kFramePhaseCount> _phases;
    bool _timing = false;
    double _phaseStart = 0.0;
    PhaseTimes _phaseTimes;
    AppSettings _app;
    PreferenceStore* _prefs = nullptr;
    bool _quitRequested = false;
};

// Gameplay-facing helpers.
inline void Destroy(GameObject* object, float delaySeconds = -1.0f) { Engine::Get().Destroy(object, delaySeconds); }
inline void DestroyImmediate(GameObject* object) { Engine::Get().DestroyImmediate(object); }
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
template <class T>
T* FindObjectOfType() {
    Scene* s = Engine::Get().activeScene();
    return s ? s->FindObjectOfType<T>() : nullptr;
}

// The active scene's build index and name, as gameplay asks for them.
namespace SceneManager {
int ActiveBuildIndex();
std::string ActiveName();
inline void LoadScene(int buildIndex) { Engine::Get().LoadScene(buildIndex, false); }
inline void LoadSceneAsync(int buildIndex) { Engine::Get().LoadScene(buildIndex, true); }
inline void LoadScene(std::string_view name) { Engine::Get().LoadScene(name, false); }
inline void LoadSceneAsync(std::string_view name) { Engine::Get().LoadScene(name, true); }
}  // namespace SceneManager

}  // namespace ff
