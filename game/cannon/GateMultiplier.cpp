#include "game/cannon/GateMultiplier.h"

#include <string>

#include "engine/core/Engine.h"
#include "game/presentation/Labels.h"

namespace fortfall {

void GateMultiplier::Start() {
    SetLabelText(gameObject(), "X" + std::to_string(multiplierValue));
    SetValues();
}

void GateMultiplier::SetValues() {
    switch (multiplierValue) {
        case 2: index = 0; break;
        case 3: index = 1; break;
        case 4: index = 2; break;
        case 6: index = 3; break;
        case 10: index = 4; break;
        default: break;
    }
}

void SelfDestruct::Start() { ff::Destroy(&gameObject(), timer); }

}  // namespace fortfall
