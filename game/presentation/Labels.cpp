/*
 * Finds an object's label by trying a world label first and a canvas text second. Both functions
 * search in the same order, so the label that is written is also the one shown or hidden.
 */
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
    // Tells the caller that nothing was written.
    return false;
}

void ShowLabel(ff::GameObject& object, bool on) {
    if (auto* label = object.GetComponentInChildren<ff::TextLabel>(true)) {
        label->gameObject().SetActive(on);
    } else if (auto* text = object.GetComponentInChildren<ff::Text>(true)) {
        text->gameObject().SetActive(on);
    }
}

}  // namespace fortfall
