// Shakes the camera it sits on for a while by raising the camera rig's noise on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/CameraRig.h"

namespace fortfall {

class CameraShake : public ff::Component {
    FF_COMPONENT(CameraShake)
public:
    ff::Ref<ff::VirtualCamera> rigCamera;
    float shakeTimer = 0.0f;

    static void Methods(ff::MethodTable<CameraShake>& m) { m("Shake", &CameraShake::Shake); }

    void Start() override;
    void Update() override;
    // A new shake replaces the running one.
    void ShakeCamera(float intensity, float time);
    void Shake(float intensity) { ShakeCamera(intensity, 0.5f); }
};

// Turns its object every frame to face the way the main camera faces (labels that read upright).
class CameraLookAt : public ff::Component {
    FF_COMPONENT(CameraLookAt)
public:
    void Update() override;
};

}  // namespace fortfall
