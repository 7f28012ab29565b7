// Writes the first text label found on an object or its children: a world label (fort power, gate value)
// or a canvas text, whichever the scene gave it.
#pragma once

#include <string>

#include "engine/core/GameObject.h"

namespace fortfall {

bool SetLabelText(ff::GameObject& object, const std::string& text);
// Shows or hides the object that carries that label.
void ShowLabel(ff::GameObject& object, bool on);

}  // namespace fortfall
