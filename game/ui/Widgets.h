// Scene references that the scene data may leave empty: showing an object or writing a label through them
// does nothing when there is nothing there.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace fortfall {

inline void Show(const ff::Ref<ff::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

inline void SetText(const ff::Ref<ff::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace fortfall
