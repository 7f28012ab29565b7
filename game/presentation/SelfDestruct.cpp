/*
 * Hands the whole lifetime to ff::Destroy's delay, so nothing counts down here.
 */
#include "game/presentation/SelfDestruct.h"

#include "engine/core/Engine.h"

namespace fortfall {

void SelfDestruct::Start() { ff::Destroy(&gameObject(), timer); }

}  // namespace fortfall
