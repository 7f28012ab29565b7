// A scene-side data holder for a stage layout; nothing reads it at run time.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace fortfall {

class LevelDetailScript : public ff::Component {
    FF_COMPONENT(LevelDetailScript)
public:
    std::vector<ff::Ref<ff::Transform>> spawnFort;
    std::vector<int> fortPower;
    ff::Ref<ff::GameObject> stageObstacles;
    template <class V>
    void Fields(V& v) {
        v("spawnFort", spawnFort);
        v("fortPower", fortPower);
        v("stageObstacles", stageObstacles);
    }
};

}  // namespace fortfall
