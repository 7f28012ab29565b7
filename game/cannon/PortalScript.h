// A portal's entrance on the battlefield: an agent that touches it comes out at `portalOut`.
#pragma once

#include "engine/core/Component.h"

namespace fortfall {

class PortalScript : public ff::Component {
    FF_COMPONENT(PortalScript)
public:
    ff::Ref<ff::Transform> portalOut;
    template <class V>
    void Fields(V& v) {
        v("portalOut", portalOut);
    }
};

}  // namespace fortfall
