// Shows its objects only when the game runs with its development aids (`--dev`, in the builds that have
// them): how a scene keeps a way to the test menu that players never see. The objects stand hidden in the
// scene file; this shows them when the scene wakes.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace ff {

class DevOnly : public Component {
    FF_COMPONENT(DevOnly)
public:
    std::vector<Ref<GameObject>> objects;

    template <class V>
    void Fields(V& v) {
        v("objects", objects);
    }

    void Awake() override {
        const bool show = Engine::Get().app().developmentAids;
        for (auto& o : objects) {
            if (o) o->SetActive(show);
        }
    }
};

}  // namespace ff
