#include "game/presentation/Labels.h"

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"

namespace fortfall {

bool SetLabelText(ff::GameObject& object, const std::string& text) {
    if (auto* label = object.GetComponentInChildren<ff::TextLabel>(true)) {
        label->SetText(text);
        return true;
    }
    if (auto* label = object.GetComponentInChildren<ff::Text>(true)) {
        label->SetText(text);
        return true;
    }
    return false;
}

}  // namespace fortfall
