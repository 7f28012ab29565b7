/*
 * Starts and stops the engine's process-wide singletons around one preference store that Runtime
 * owns. Init registers component types and systems, makes the store reachable through Prefs, then
 * reads the manifest and hands its scenes and a loader to Engine; sound opens last. _running turns
 * true only once the manifest has been read, and Quit does its work only while it is true. Quit's
 * order serves saving: components hear the quit while the store is still installed, and the store
 * is uninstalled last.
 */
#include "engine/platform/Runtime.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipCache.h"
#include "engine/core/ActiveSwitch.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/DevOnly.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoopCallbacks.h"
#include "engine/core/Paintable.h"
#include "engine/core/Random.h"
#include "engine/core/StartEvent.h"
#include "engine/data/SceneLoader.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/OpenPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SaveSystem.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/tween/TweenComponent.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace ff {

void RegisterEngineComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<StartEvent>();
    r.Register<ActiveSwitch>();
    r.Register<DevOnly>();
    r.Register<Paintable>();
    RegisterPhysicsComponents();
    RegisterNavComponents();
    RegisterAnimComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    RegisterCameraComponents();
    RegisterCameraRigComponents();
    RegisterRenderComponents();
    RegisterParticleComponents();
    RegisterTweenComponents();
}

void InstallEngineSystems() {
    Engine& engine = Engine::Get();
    engine.Install(FramePhase::Contacts, PhysicsSystem::Get());
    engine.Install(FramePhase::Updates, UiSystem::Get());
    engine.Install(FramePhase::PathAgents, NavSystem::Get());
    engine.Install(FramePhase::Animators, AnimatorSystemInstance());
    engine.Install(FramePhase::Tweens, TweenManager::Get());
    engine.Install(FramePhase::Callbacks, MainLoopCallbacks::Get());
    engine.Install(FramePhase::Audio, AudioSystem::Get());
    engine.Install(FramePhase::Camera, CameraRigSystemInstance());
    engine.Install(FramePhase::Saves, SaveSystem::Get());
}

Runtime::~Runtime() {
    // Covers an owner that never called Quit; after an explicit Quit the flag is already false.
    if (_running) Quit();
}

bool Runtime::Init(const RuntimeOptions& options, std::string& error) {
    Log::SetEcho(options.echoLog);
    Random::Seed(options.seed);
    RegisterEngineComponents();
    InstallEngineSystems();
    // With memoryPrefs set, prefsPath is ignored and no file is opened.
    _prefs = options.memoryPrefs ? std::make_unique<MemoryPreferenceStore>() : OpenPreferenceStore(options.prefsPath);
    Prefs::Install(_prefs.get());
    std::vector<SceneEntry> scenes;
    // Scene data reads nothing outside the asset folder.
    if (!LoadSceneManifest(options.assetDir + "/scenes/scenes.json", scenes, error, options.assetDir)) return false;
    Engine& engine = Engine::Get();
    engine.SetSceneList(std::move(scenes));
    engine.SetSceneLoader(FileSceneLoader(options.assetDir));
    AudioSystem::Get().Open(options.wantAudioDevice, ClipCache::DefaultFolder(), options.audioFollowsGameClock);
    _running = true;
    return true;
}

void Runtime::Quit() {
    if (!_running) return;
    // Cleared before the work starts, so a second call, even one made from a quit handler, returns
    // at once.
    _running = false;
    Engine& engine = Engine::Get();
    engine.NotifyApplicationQuit();
    engine.Shutdown();
    AudioSystem::Get().Close();
    // Saves held back while another program had the file get their last chance before the report
    // lists what was saved.
    if (auto* file = dynamic_cast<SqlitePreferenceStore*>(_prefs.get())) file->Flush();
    Prefs::Install(nullptr);
}

}  // namespace ff
