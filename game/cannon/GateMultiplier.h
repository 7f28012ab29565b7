// A multiplier gate on the battlefield: the agents passing it are cloned into one of the fired units'
// formations, and the gate pops and counts up what it added.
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

}  // namespace fortfall
