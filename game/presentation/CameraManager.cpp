/*
 * Picks the camera of the current stage, slows time for a while, and runs camera shakes as a
 * countdown. CurrentCamera only records its choice in activeCam, which Update shakes on key A.
 * ShakeCamera raises the noise and sets the timer, and CameraShake::Update counts it down and
 * clears the noise.
 */
#include "game/presentation/CameraManager.h"

#include "engine/core/Engine.h"
#include "engine/input/GlobalInput.h"
#include "engine/render/Camera.h"
#include "game/flow/StageManager.h"
#include "game/presentation/CameraShake.h"

namespace fortfall {

void CameraManager::CurrentCamera() {
    StageManager* stages = StageManager::instance;
    LevelInfo* level = stages ? stages->CurrentLevel() : nullptr;
    if (!level) return;
    int i = level->currentStage;
    // An index outside the list leaves the previous camera in place.
    if (i >= 0 && static_cast<size_t>(i) < allCameras.size()) activeCam = allCameras[static_cast<size_t>(i)];
}

void CameraManager::Update() {
    if (!ff::GlobalInput().KeyDown(ff::Key::A) || !activeCam) return;
    if (auto* shake = activeCam->GetComponent<CameraShake>()) shake->ShakeCamera(2.0f, 0.5f);
}

ff::Routine CameraManager::SlowMotion(float waitTime) {
    ff::Time::SetTimeScale(0.5f);
    // Reads the scale set just above: 0.5 * 0.02 gives a step of 0.01, so the two calls cannot be
    // swapped.
    ff::Time::SetFixedDeltaTime(ff::Time::timeScale() * 0.02f);
    co_await ff::WaitSeconds(waitTime);
    ff::Time::SetTimeScale(1.0f);
    ff::Time::SetFixedDeltaTime(0.02f);
}

void CameraShake::Start() { rigCamera = GetComponent<ff::VirtualCamera>(); }

void CameraShake::ShakeCamera(float intensity, float time) {
    // A shake may be requested before Start has looked the camera up.
    if (!rigCamera) rigCamera = GetComponent<ff::VirtualCamera>();
    if (rigCamera) {
        rigCamera->amplitudeGain = intensity;
        rigCamera->frequencyGain = intensity;
    }
    shakeTimer = time;
}

void CameraShake::Update() {
    if (shakeTimer <= 0.0f) return;
    shakeTimer -= ff::Time::deltaTime();
    if (shakeTimer <= 0.0f && rigCamera) {
        rigCamera->amplitudeGain = 0.0f;
        rigCamera->frequencyGain = 0.0f;
    }
}

void CameraLookAt::Update() {
    ff::Camera* cam = ff::Camera::main();
    if (!cam) return;
    // Takes the camera's direction, not the line to its position, so labels in different places
    // stay parallel.
    transform().SetRotation(ff::QuatLookRotation(cam->transform().forward(), ff::Vec3(0, 1, 0)));
}

}  // namespace fortfall
