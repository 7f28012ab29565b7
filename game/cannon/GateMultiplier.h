// Battlefield pieces of the firing game: a multiplier gate that clones the agents passing it, a portal
// entrance naming its exit, an object that removes itself a while after its first frame, and a marker.
#pragma once

#include "engine/core/Component.h"

namespace fortfall {

class GateMultiplier : public ff::Component {
    FF_COMPONENT(GateMultiplier)
public:
    int multiplierValue = 2;
    int index = 0;  // the formation the clones take: at the start, the one with multiplierValue points
    ff::Ref<ff::GameObject> popText;  // template of the "+N" that rises off the gate as agents pass
    float popHeight = 3.2f;           // where the "+N" starts, above the gate's foot [Units: m]

    template <class V>
    void Fields(V& v) {
        v("multiplierValue", multiplierValue);
        v("index", index);
        v("popText", popText);
        v("popHeight", popHeight);
    }
    void Start() override;
    void SetValues();
    // An agent went through and `added` units came of it: the gate pops and says "+added", or adds it to
    // the "+N" still rising from it.
    void Passed(int added);
    int popsShown = 0;

private:
    ff::Ref<ff::GameObject> _pop;
    int _popAdded = 0;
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
