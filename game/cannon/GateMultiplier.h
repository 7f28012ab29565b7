// Battlefield pieces of the firing game: a multiplier gate that clones the agents passing it, a portal
// entrance naming its exit, an object that removes itself a while after its first frame, and a marker.
#pragma once

#include "engine/core/Component.h"

namespace fortfall {

class GateMultiplier : public ff::Component {
    FF_COMPONENT(GateMultiplier)
public:
    int multiplierValue = 2;
    int index = 0;

    template <class V>
    void Fields(V& v) {
        v("multiplierValue", multiplierValue);
        v("index", index);
    }
    void Start() override;
    void SetValues();
};

class PortalScript : public ff::Component {
    FF_COMPONENT(PortalScript)
public:
    ff::Ref<ff::Transform> portalOut;
    template <class V>
    void Fields(V& v) {
        v("portalOut", portalOut);
    }
};

class SelfDestruct : public ff::Component {
    FF_COMPONENT(SelfDestruct)
public:
    float timer = 1.0f;
    template <class V>
    void Fields(V& v) {
        v("timer", timer);
    }
    void Start() override;
};

class MoveToPos : public ff::Component {
    FF_COMPONENT(MoveToPos)
};

}  // namespace fortfall
