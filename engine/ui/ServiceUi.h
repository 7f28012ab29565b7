// Canvas widgets built in code for the local services' own screens (the consent form, the advert
// panels and banners): the same canvas components scene files use, placed by screen anchors.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRole.h"
#include "engine/ui/Text.h"

namespace ff::serviceui {

// "#rrggbb" or "#rrggbbaa"; anything else reads as opaque white.
Color Hex(std::string_view hex);

// A root object with a canvas drawn at `sortOrder`, in the active scene; null when there is none.
GameObject* Screen(const std::string& name, int sortOrder);

// A rect at `anchor` (fractions of the screen) + `offset` (reference units), filled with `color`.
GameObject* Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size, Color color,
                UiShape shape = UiShape::Rectangle, float cornerRadius = 0.0f, bool catchesPresses = false);
Text* Label(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
            const std::string& text, float fontSize, Color color,
            UiTextAlignment alignment = UiTextAlignment::Center);
// What `object` is to the layout check (engine/ui/LayoutRole.h): a background, a drawing in parts.
void Role(GameObject& object, UiLayoutRole role);
// Makes `box` a button that calls `method` on `target`; its label is drawn over it.
Button* Press(GameObject& box, Component& target, std::string_view method, const std::string& label,
              float fontSize, Color labelColor);

}  // namespace ff::serviceui
