// An object that removes itself a set time after its first frame: the effects' and pop-up texts' lifetime.
#pragma once

#include "engine/core/Component.h"

namespace fortfall {

class SelfDestruct : public ff::Component {
    FF_COMPONENT(SelfDestruct)
public:
    float timer = 1.0f;  // from the object's first frame to its removal [Units: s of game time]
    template <class V>
    void Fields(V& v) {
        v("timer", timer);
    }
    void Start() override;
};

}  // namespace fortfall
