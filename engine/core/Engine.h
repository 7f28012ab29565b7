// The engine's runtime: the frame loop in its fixed order, the scene manager, destroys, delayed calls,
// routines and the systems (contacts, path agents, tweens, sound) that plug into the loop.
//
// Frame order: 1 input (sampled by the caller before Tick), 2 fixed steps (contacts), 3 Start of components
// that have not started, 4 Update in creation order, 5 path agents move, 6 routines resume, 7 tweens advance,
// 8 delayed calls and delayed destroys fall due, 9 end-of-frame destroys and scene loads, 10 render (caller).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace ff {

class PreferenceStore;

// A service that plugs into the frame loop.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void FixedStep(float dt) { (void)dt; }
    virtual void AfterUpdate(float dt) { (void)dt; }
    virtual void AfterRoutines(float dt) { (void)dt; }
    virtual void EndFrame() {}
    // The active scene has changed (after the old one's objects are gone and the new one woke).
    virtual void OnSceneChanged(Scene& scene) { (void)scene; }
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
};

class Engine {
public:
    static Engine& Get();

    // One frame of `unscaledDelta` seconds (steps 2 to 9).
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

    // True when the system was not there yet. A system added while a scene is active hears OnSceneChanged
    // for it at once, so it never misses the scene it was first used in.
    bool AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    AppSettings& app() { return _app; }
    PreferenceStore* prefs() const { return _prefs; }
    void SetPrefs(PreferenceStore* prefs) { _prefs = prefs; }

    void Quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }
    // Tells every live component that the application is quitting.
    void NotifyApplicationQuit();
    // Ends the run: every scene and object goes, systems are detached. The engine can be used again.
    void Shutdown();

    // Bookkeeping the object model uses.
    void OnComponentAttached(Component& c);
    void OnComponentActivated(Component& c);
    void OnComponentDetached(Component& c);
    uint64_t NextComponentOrder() { return ++_componentOrder; }

private:
    Engine() = default;
    void RunStarts();
    void RunUpdates();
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
    std::vector<EngineSystem*> _systems;
    AppSettings _app;
    PreferenceStore* _prefs = nullptr;
    uint64_t _componentOrder = 0;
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
