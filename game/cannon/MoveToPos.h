// A marker component that scenes may place on an object; it has no behaviour of its own.
#pragma once

#include "engine/core/Component.h"

namespace fortfall {

class MoveToPos : public ff::Component {
    FF_COMPONENT(MoveToPos)
};

}  // namespace fortfall
