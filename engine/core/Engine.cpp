/*
 * Drives the game one frame at a time: Tick advances the shared clock, then runs the engine's own
 * queues and the installed systems phase by phase. Starts, delayed calls, destroys and pause holds
 * are kept as handles, so whatever died while waiting resolves to null and is skipped; the update
 * list keeps raw pointers and depends on OnComponentDetached to blank them. Work asked for through
 * Destroy(GameObject*) and LoadScene waits for the end of a frame, so code that is still running
 * does not lose its objects underfoot.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/SlotList.h"

namespace ff {

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

// ---- frame loop -----------------------------------------------------------------------------------

const char* FramePhaseName(FramePhase phase) {
    // Indexed by the enum's value, so the order here must follow FramePhase; a phase added there
    // needs its name at the same place.
    static constexpr const char* kNames[kFramePhaseCount] = {
        "input",   "contacts", "starts",    "updates",       "path_agents", "animators", "routines",
        "tweens",  "callbacks", "delayed_calls", "destroys", "audio",       "camera",    "saves",
        "draw"};
    int i = static_cast<int>(phase);
    return i >= 0 && i < kFramePhaseCount ? kNames[i] : "unknown";
}

// The steady clock does not jump when the system time is set, so differences between two readings
// cannot go negative.
double Engine::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Charges the time since the last mark to this phase and moves the mark on, so phases lie end to
// end. The engine's own work before RunPhase is counted too: RunStarts falls under Starts.
void Engine::EndPhase(FramePhase phase) {
    if (!_timing) return;
    double now = Now();
    _phaseTimes.seconds[static_cast<size_t>(phase)] += now - _phaseStart;
    _phaseStart = now;
}

void Engine::RunPhase(FramePhase phase, float dt) {
    // By index: a system's step may install nothing, but the list is read fresh each time all the same.
    auto& systems = _phases[static_cast<size_t>(phase)];
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->Step(dt);
}

void Engine::Tick(double unscaledDelta) {
    TimeState& t = Time::S();
    // A negative delta counts as zero and a long one is cut: with a maximum of 0.1, a two-second
    // hitch moves the game by 0.1. The unscaled clock gets the cut value as well.
    if (unscaledDelta < 0.0) unscaledDelta = 0.0;
    float dt = static_cast<float>(std::min<double>(unscaledDelta, t.maximumDeltaTime));
    // Read once, so that the whole frame agrees: a hold or release made by code running in this
    // frame shows in the next one.
    const bool still = paused();
    t.unscaledDeltaTime = dt;
    t.deltaTime = still ? 0.0f : dt * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    if (still) t.pausedTime += dt;
    ++t.frameCount;
    // The second clock ignores timeScale but stands still under a pause: after 10 unscaled seconds
    // of which 4 were paused, routines see 6.
    _routines.SetClock(t.time, t.unscaledTime - t.pausedTime, t.frameCount);

    // Paused, the phases that move the game stand still; what runs is the screens above the scene, the
    // services, the end of the frame and sound.
    BeginPhase();
    if (!still) RunFixedSteps();
    // Closed even when no step ran, which moves the time mark up for the next phase.
    EndPhase(FramePhase::Contacts);
    // Starts come before updates, so a component whose Start runs here can get its first Update in
    // the same frame.
    RunStarts(still);
    RunPhase(FramePhase::Starts, t.deltaTime);
    EndPhase(FramePhase::Starts);
    RunUpdates(still);
    RunPhase(FramePhase::Updates, t.deltaTime);
    EndPhase(FramePhase::Updates);
    if (!still) {
        RunPhase(FramePhase::PathAgents, t.deltaTime);
        EndPhase(FramePhase::PathAgents);
        RunPhase(FramePhase::Animators, t.deltaTime);
        EndPhase(FramePhase::Animators);
        _routines.Tick();
        RunPhase(FramePhase::Routines, t.deltaTime);
        EndPhase(FramePhase::Routines);
        RunPhase(FramePhase::Tweens, t.deltaTime);
        EndPhase(FramePhase::Tweens);
    }
    RunPhase(FramePhase::Callbacks, t.deltaTime);
    EndPhase(FramePhase::Callbacks);
    if (!still) {
        RunDelayed();
        RunPhase(FramePhase::DelayedCalls, t.deltaTime);
        EndPhase(FramePhase::DelayedCalls);
    }
    // Destroys and a due scene load happen before sound, camera and saves, so those phases already
    // see the scene as it will be drawn.
    RunEndOfFrame();
    RunPhase(FramePhase::Destroys, t.deltaTime);
    EndPhase(FramePhase::Destroys);
    RunPhase(FramePhase::Audio, t.deltaTime);
    EndPhase(FramePhase::Audio);
    if (!still) {
        RunPhase(FramePhase::Camera, t.deltaTime);
        EndPhase(FramePhase::Camera);
    }
    // The save store tidies what the frame wrote, paused or not.
    RunPhase(FramePhase::Saves, t.deltaTime);
    EndPhase(FramePhase::Saves);
    if (_timing) ++_phaseTimes.frames;
}

// ---- pause ----------------------------------------------------------------------------------------

void Engine::HoldPause(const Object& holder) {
    Handle h = holder.GetHandle();
    // A holder is listed once however often it asks, so holds do not nest: two holds and one
    // release by the same object let go.
    if (std::find(_pauseHolders.begin(), _pauseHolders.end(), h) == _pauseHolders.end()) _pauseHolders.push_back(h);
}

void Engine::ReleasePause(const Object& holder) {
    Handle h = holder.GetHandle();
    _pauseHolders.erase(std::remove(_pauseHolders.begin(), _pauseHolders.end(), h), _pauseHolders.end());
}

bool Engine::paused() const {
    // A destroyed holder stays in the list, but its handle no longer resolves, so it cannot keep
    // the game paused.
    for (Handle h : _pauseHolders) {
        if (Object::Resolve(h)) return true;
    }
    return false;
}

bool Engine::RunsWhilePaused(const Component& c) const {
    // Membership of the persistent scene decides. Until the first DontDestroyOnLoad that scene
    // does not exist and the answer is false for every component.
    return _persistent && c.gameObject().scene() == _persistent.get();
}

void Engine::RunFixedSteps() {
    TimeState& t = Time::S();
    t.fixedAccumulator += t.deltaTime;
    int steps = 0;
    // Spends the saved-up time in whole steps and carries the rest: with a step of 0.02 and 0.05
    // saved, two steps run and 0.01 stays for the next frame. The small tolerance keeps rounding
    // from putting a step off by a frame. Eight steps is the limit, 0.16 seconds at that step.
    while (t.fixedAccumulator + 1e-6 >= t.fixedDeltaTime && steps < 8) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
        RunPhase(FramePhase::Contacts, t.fixedDeltaTime);
    }
    // A frame far behind drops the rest rather than spiralling.
    if (steps == 8) t.fixedAccumulator = 0.0;
}

void Engine::RunStarts(bool paused) {
    // Components queued while starts run (Start instantiating objects) start next frame. Paused, those
    // of the active scene keep their place in the queue.
    std::vector<Handle> queue;
    // Taking the queue away first leaves _startQueue free to collect what the Start calls add,
    // without disturbing this loop.
    queue.swap(_startQueue);
    std::vector<Handle> waiting;
    for (Handle h : queue) {
        auto* c = static_cast<Component*>(Object::Resolve(h));
        if (!c) continue;
        if (paused && !RunsWhilePaused(*c)) {
            waiting.push_back(h);
            continue;
        }
        Lifecycle::RunStart(*c);
    }
    // Those held back go ahead of the newly queued, which keeps the order of arrival: A and B
    // waiting with C new gives A, B, C.
    if (!waiting.empty()) {
        waiting.insert(waiting.end(), _startQueue.begin(), _startQueue.end());
        _startQueue.swap(waiting);
    }
}

void Engine::RunUpdates(bool paused) {
    // The count is fixed before the loop, so components attached by an Update wait for the next
    // frame. Indexing, not iterators, is needed because such an attach can reallocate the list.
    size_t count = _updateList.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        // A null slot belongs to a component detached since the last compaction. One whose Start
        // has not run gets no Update yet.
        if (c && c->_life.started() && c->isActiveAndEnabled() && (!paused || RunsWhilePaused(*c))) c->Update();
    }
    // Holes are closed after the walk; shifting entries during it could skip a component or run it
    // twice.
    CompactSlots(_updateList, _updateHoles, &Component::_updateSlot);
}

void Engine::RunDelayed() {
    double now = Time::S().time;
    if (!_delayedCalls.empty()) {
        // Due calls are moved out before the first one runs, because a called method may Invoke
        // again and grow _delayedCalls. Such a new call waits for a later frame even with a delay
        // of zero. Calls due together run in the order they were queued, not by due time.
        std::vector<DelayedCall> due;
        for (auto it = _delayedCalls.begin(); it != _delayedCalls.end();) {
            if (it->due <= now + 1e-5) {
                due.push_back(std::move(*it));
                it = _delayedCalls.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& call : due) {
            auto* c = static_cast<Component*>(Object::Resolve(call.target));
            // A call that falls due while its object is inactive is dropped, not put off.
            if (!c || !c->gameObject().activeInHierarchy()) continue;
            if (!c->CallMethod(call.method, MethodArg{})) {
                Log::Error(std::string("delayed call: ") + c->TypeName() + " has no method \"" + call.method + "\"");
            }
        }
    }
    if (!_delayedDestroys.empty()) {
        for (auto it = _delayedDestroys.begin(); it != _delayedDestroys.end();) {
            if (it->due <= now + 1e-5) {
                // With no delay given, Destroy just queues the object for RunEndOfFrame later in
                // this same frame, and adds nothing to the list being walked.
                if (auto* go = static_cast<GameObject*>(Object::Resolve(it->object))) Destroy(go);
                it = _delayedDestroys.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void Engine::RunEndOfFrame() {
    // OnDestroy handlers may destroy more objects: drain until quiet.
    while (!_endOfFrameDestroys.empty()) {
        // Handlers run by DestroyNow may queue more destroys, so each round works on a batch of
        // its own. A child freed along with its parent no longer resolves when its own turn comes.
        std::vector<Handle> batch;
        batch.swap(_endOfFrameDestroys);
        for (Handle h : batch) {
            if (auto* go = static_cast<GameObject*>(Object::Resolve(h))) DestroyNow(go);
        }
    }
    if (_pendingLoad >= 0) {
        // A plain load has a count of 0 and happens now; an async one has 1, which is used up
        // here, and loads at the end of the next frame.
        if (_pendingLoadFrames > 0) {
            --_pendingLoadFrames;
        } else {
            int index = _pendingLoad;
            // Cleared before loading, so that a LoadScene called while the new scene wakes is kept
            // and served at the end of the next frame.
            _pendingLoad = -1;
            LoadSceneNow(index);
        }
    }
}

// ---- objects --------------------------------------------------------------------------------------

void Engine::OnComponentAttached(Component& c) {
    // The slot is both the component's place in the list and the mark that it is listed; the check
    // on it prevents a second entry and a double Update.
    if (c.WantsUpdate() && c._updateSlot < 0) {
        c._updateSlot = static_cast<int32_t>(_updateList.size());
        _updateList.push_back(&c);
    }
}

void Engine::QueueStart(Component& c) { _startQueue.push_back(c.GetHandle()); }

void Engine::OnComponentDetached(Component& c) {
    if (c._updateSlot >= 0) {
        if (static_cast<size_t>(c._updateSlot) < _updateList.size() && _updateList[static_cast<size_t>(c._updateSlot)] == &c) {
            // The slot is blanked rather than erased: RunUpdates may be walking the list, and
            // other components remember their places by index.
            _updateList[static_cast<size_t>(c._updateSlot)] = nullptr;
            ++_updateHoles;
        }
        c._updateSlot = -1;
    }
    _routines.StopAll(c);
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->_destroying) return;
    // A delayed destroy leaves the object unmarked, so it lives on as usual and may still be
    // destroyed sooner. The delay is counted in scaled time and so stands still under a pause.
    if (delaySeconds > 0.0f) {
        _delayedDestroys.push_back({object->GetHandle(), Time::S().time + delaySeconds});
        return;
    }
    // The mark makes further Destroy calls on this object do nothing.
    object->_destroying = true;
    _endOfFrameDestroys.push_back(object->GetHandle());
}

// Unlike a game object, a component goes at once, in the middle of the frame, not at its end.
void Engine::Destroy(Component* component) {
    if (!component) return;
    GameObject& go = component->gameObject();
    Lifecycle::BeginDestroy(*component);
    Lifecycle::EndDestroy(*component);
    go.EraseComponent(component);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (!object) return;
    // An object already waiting for the end of the frame is accepted too; its queued handle then
    // resolves to nothing.
    object->_destroying = true;
    DestroyNow(object);
}

void Engine::DestroyNow(GameObject* object) {
    // The whole subtree goes: first every component hears about it, then the objects are freed.
    std::vector<GameObject*> tree;
    // Lists parents before their children. The lambda is handed itself as an argument because it
    // cannot call itself by name. Marking the whole subtree makes a Destroy on one of its objects
    // from a handler harmless.
    auto collect = [&](auto& self, GameObject* go) -> void {
        tree.push_back(go);
        go->_destroying = true;
        for (Transform* c : go->_transform.children()) self(self, &c->gameObject());
    };
    collect(collect, object);
    // BeginDestroy reaches the entire subtree before the first EndDestroy, so components hear of
    // the end while their neighbours are still in place.
    for (GameObject* go : tree) {
        for (size_t i = 0; i < go->_componentCount; ++i) Lifecycle::BeginDestroy(*go->components()[i]);
    }
    for (GameObject* go : tree) {
        for (size_t i = 0; i < go->_componentCount; ++i) Lifecycle::EndDestroy(*go->components()[i]);
        go->_activeInHierarchy = false;
    }
    // Unlinked before anything is freed, or the surviving parent would keep a pointer to a dead
    // child.
    if (Transform* p = object->_transform.parent()) {
        p->UnlinkChild(object->_transform);
        object->_transform._parent = nullptr;
    }
    Scene* scene = object->_scene;
    // Free children before parents; each object is owned by its scene.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* go = *it;
        if (go->_scene) {
            auto owned = go->_scene->Release(go);
            owned.reset();
        }
    }
    (void)scene;
}

void Engine::Invoke(Component& target, std::string_view method, float seconds) {
    // The name is copied because the view may not outlive the wait. Negative delays count as zero,
    // and a zero delay asked for in Update runs later in the same frame. An unknown method name
    // shows up when the call falls due, as a logged error.
    _delayedCalls.push_back({target.GetHandle(), std::string(method), Time::S().time + std::max(0.0f, seconds)});
}

void Engine::CancelInvokes(const Component& target) {
    Handle h = target.GetHandle();
    // Drops the target's waiting calls whatever their method.
    _delayedCalls.erase(std::remove_if(_delayedCalls.begin(), _delayedCalls.end(),
                                       [h](const DelayedCall& c) { return c.target == h; }),
                        _delayedCalls.end());
}

// ---- systems --------------------------------------------------------------------------------------

bool Engine::Install(FramePhase phase, EngineSystem& system) {
    // The search covers all phases, so one system cannot sit in two of them.
    if (IsInstalled(system)) return false;
    if (phase == FramePhase::Input || phase == FramePhase::Draw || phase == FramePhase::Count) {
        Log::Error(std::string("engine: a system cannot run in the ") + FramePhaseName(phase) +
                   " phase: the platform runs it, outside Tick");
        return false;
    }
    // The engine keeps a bare pointer and does not own the system, which must therefore outlive
    // its use here.
    _phases[static_cast<size_t>(phase)].push_back(&system);
    if (_active) system.OnSceneChanged(*_active);
    return true;
}

bool Engine::IsInstalled(const EngineSystem& system) const {
    for (const auto& systems : _phases) {
        if (std::find(systems.begin(), systems.end(), &system) != systems.end()) return true;
    }
    return false;
}

void Engine::SetPhaseTiming(bool on) {
    _timing = on;
    // The totals are cleared when switching off as well, so read phaseTimes() before that.
    _phaseTimes = PhaseTimes{};
}

// ---- scenes ---------------------------------------------------------------------------------------

int Engine::BuildIndexOf(std::string_view name) const {
    // Names are compared exactly, and the first of two equal names wins.
    for (size_t i = 0; i < _sceneList.size(); ++i) {
        if (_sceneList[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

void Engine::LoadScene(int buildIndex, bool async) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= _sceneList.size()) {
        Log::Error("cannot load scene " + std::to_string(buildIndex) + ": no scene has that build index");
        return;
    }
    // This just records the wish, and the last one counts: asking for scene 2 and then 3 in one
    // frame loads 3. A bad index returns above and leaves an earlier request standing.
    _pendingLoad = buildIndex;
    _pendingLoadFrames = async ? 1 : 0;
}

void Engine::LoadScene(std::string_view name, bool async) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("cannot load scene \"" + std::string(name) + "\": it is not in the scene list");
        return;
    }
    LoadScene(index, async);
}

bool Engine::LoadSceneNow(int buildIndex) {
    _lastSceneError.clear();
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= _sceneList.size()) {
        _lastSceneError = "no scene has build index " + std::to_string(buildIndex);
        Log::Error(_lastSceneError);
        return false;
    }
    if (!_loader) {
        _lastSceneError = "no scene loader is installed";
        Log::Error(_lastSceneError);
        return false;
    }
    std::string error;
    // The new scene is built while the old one is still active, so a failed load leaves the game
    // where it was. Both are in memory for a moment.
    std::unique_ptr<Scene> next = _loader(_sceneList[static_cast<size_t>(buildIndex)], buildIndex, error);
    if (!next) {
        _lastSceneError = error.empty() ? "scene failed to load" : error;
        Log::Error(_lastSceneError);
        return false;
    }
    SwitchScene(std::move(next));
    return true;
}

Scene& Engine::SetActiveScene(std::unique_ptr<Scene> scene) {
    // The scene must not be null: SwitchScene hands it to the systems by reference and wakes it.
    SwitchScene(std::move(scene));
    return *_active;
}

void Engine::SwitchScene(std::unique_ptr<Scene> next) {
    if (_active) {
        // Systems are told first, while they can still let go of the old scene's objects.
        for (auto& systems : _phases) {
            for (size_t i = 0; i < systems.size(); ++i) systems[i]->OnSceneEnding(*_active);
        }
        // With _active emptied before the objects go, activeScene() is null inside their destroy
        // handlers, and Instantiate there returns null instead of adding to a dying scene.
        std::unique_ptr<Scene> old = std::move(_active);
        old->DestroyAll();
    }
    _endOfFrameDestroys.clear();
    _active = std::move(next);
    TimeState& t = Time::S();
    t.levelLoadTime = t.time;
    for (auto& systems : _phases) {
        for (size_t i = 0; i < systems.size(); ++i) systems[i]->OnSceneChanged(*_active);
    }
    // Waking comes last, so that Awake code meets systems that have already moved to this scene.
    _active->Awaken();
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // Whichever object is passed, its topmost ancestor moves with the whole tree; a child is not
    // split from its parent.
    GameObject* root = &object.transform().root().gameObject();
    if (!_persistent) {
        _persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
        _persistent->Awaken();
    }
    Scene* from = root->_scene;
    // Asking again for a tree that is already kept does nothing.
    if (from == _persistent.get() || !from) return;
    // Move the whole tree to the persistent scene.
    std::vector<GameObject*> tree;
    auto collect = [&](auto& self, GameObject* go) -> void {
        tree.push_back(go);
        for (Transform* c : go->_transform.children()) self(self, &c->gameObject());
    };
    collect(collect, root);
    // Ownership passes from one scene to the other object by object; the tree was listed
    // beforehand, so the walk does not depend on scenes that are changing.
    for (GameObject* go : tree) _persistent->Adopt(from->Release(go));
    _persistent->OnRootChanged(*root);
}

void Engine::NotifyApplicationQuit() {
    auto notify = [](Scene* s) {
        if (!s) return;
        for (GameObject* r : s->roots()) {
            std::vector<Component*> comps;
            r->GetComponentsInChildren<Component>(comps, true);
            for (Component* c : comps) {
                // A component that has not woken is passed over.
                if (c->_life.awoken()) c->OnApplicationQuit();
            }
        }
    };
    notify(_active.get());
    notify(_persistent.get());
}

// Scenes go first, because destroying their objects still uses the lists cleared below. Systems
// get OnShutdown here and no OnSceneEnding. The scene list, loader, preferences and installed
// systems stay for the next run.
void Engine::Shutdown() {
    if (_active) {
        auto s = std::move(_active);
        s->DestroyAll();
    }
    if (_persistent) {
        auto s = std::move(_persistent);
        s->DestroyAll();
    }
    _routines.Clear();
    _pauseHolders.clear();
    _updateList.clear();
    _updateHoles = 0;
    _startQueue.clear();
    _endOfFrameDestroys.clear();
    _delayedDestroys.clear();
    _delayedCalls.clear();
    for (auto& systems : _phases) {
        for (size_t i = 0; i < systems.size(); ++i) systems[i]->OnShutdown();
    }
    _pendingLoad = -1;
    _quitRequested = false;
    _app = AppSettings{};
    Time::S() = TimeState{};
    // The scheduler keeps its own copy of the clock, which must go back to zero together with
    // Time.
    _routines.SetClock(0.0, 0.0, 0);
}

// ---- helpers --------------------------------------------------------------------------------------

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    // The copy goes into the active scene, wherever the original lives. Without an active scene,
    // as during a switch, the result is null.
    Scene* s = Engine::Get().activeScene();
    return s ? s->Instantiate(original, position, rotation, parent) : nullptr;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    Scene* s = Engine::Get().activeScene();
    return s ? s->Instantiate(original, parent) : nullptr;
}

namespace SceneManager {
int ActiveBuildIndex() {
    Scene* s = Engine::Get().activeScene();
    // The fallback of -1 is also the index of the persistent scene, and cannot be a place in the
    // scene list.
    return s ? s->buildIndex() : -1;
}
std::string ActiveName() {
    Scene* s = Engine::Get().activeScene();
    return s ? s->name() : std::string();
}
}  // namespace SceneManager

}  // namespace ff
