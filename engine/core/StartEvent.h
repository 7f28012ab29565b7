// Calls named methods of scene components when the object starts (optionally after a delay in scaled
// time): how a scene starts things that no code starts, such as the first enemy wave.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MethodCall.h"

namespace ff {

class StartEvent : public Component {
    FF_COMPONENT(StartEvent)
public:
    float delay = 0.0f;
    std::vector<MethodCall> calls;

    template <class V>
    void Fields(V& v) {
        v("delay", delay);
        v("calls", calls);
    }
    static void Methods(MethodTable<StartEvent>& m) { m("Fire", &StartEvent::Fire); }

    void Start() override;
    void Fire();
};

}  // namespace ff
