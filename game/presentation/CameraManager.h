// Camera work of a battle: one camera per stage index, the win camera, the slow motion of a lost level,
// and the camera shake of the camera rig's noise.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/CameraRig.h"

namespace fortfall {

class CameraManager : public ff::Component {
    FF_COMPONENT(CameraManager)
public:
    inline static CameraManager* instance = nullptr;

    std::vector<ff::Ref<ff::GameObject>> allCameras;
    ff::Ref<ff::GameObject> activeCam;
    ff::Ref<ff::GameObject> winCam;

    template <class V>
    void Fields(V& v) {
        v("allCameras", allCameras);
        v("activeCam", activeCam);
        v("winCam", winCam);
    }
    static void Methods(ff::MethodTable<CameraManager>& m) { m("CurrentCamera", &CameraManager::CurrentCamera); }

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void Start() override { CurrentCamera(); }
    void Update() override;

    void CurrentCamera();
    // Half speed for `waitTime` seconds of game time, physics stepping at the same rate per game second.
    static ff::Routine SlowMotion(float waitTime);
};

}  // namespace fortfall
