// Marks a ground part of a castle as paintable; a finished part has its marker removed.
#pragma once

#include "engine/core/Component.h"

namespace ff {

class Paintable : public Component {
    FF_COMPONENT(Paintable)
public:
    Color paintColor{1, 1, 1, 1};
    template <class V>
    void Fields(V& v) {
        v("paintColor", paintColor);
    }
};

}  // namespace ff
