// Shows some objects and hides others when called: how a scene swaps an "on" button for its "off" twin.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace ff {

class ActiveSwitch : public Component {
    FF_COMPONENT(ActiveSwitch)
public:
    std::vector<Ref<GameObject>> show;
    std::vector<Ref<GameObject>> hide;

    template <class V>
    void Fields(V& v) {
        v("show", show);
        v("hide", hide);
    }
    static void Methods(MethodTable<ActiveSwitch>& m) { m("Apply", &ActiveSwitch::Apply); }

    void Apply() {
        for (auto& o : show) {
            if (o) o->SetActive(true);
        }
        for (auto& o : hide) {
            if (o) o->SetActive(false);
        }
    }
};

}  // namespace ff
