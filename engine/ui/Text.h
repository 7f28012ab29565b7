// A line (or lines) of text on a canvas: aligned horizontally in its box and centred vertically, with
// an optional outline.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace ff {

enum class UiTextAlignment { Left, Center, Right };

}  // namespace ff

FF_ENUM(ff::UiTextAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2})

namespace ff {

class Text : public Component {
    FF_COMPONENT(Text)
public:
    using Alignment = UiTextAlignment;

    std::string text;        // UTF-8; '\n' starts a new line
    float fontSize = 48.0f;  // reference units
    Color color;
    Alignment alignment = Alignment::Center;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.0f;  // reference units; 0 draws no outline
    // The box the text is laid out in, in reference units; 0 x 0 lays it out around the object's position.
    // A UiRect on the same object overrides it.
    float width = 0.0f;
    float height = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("fontSize", fontSize);
        v("color", color);
        v("alignment", alignment);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
        v("width", width);
        v("height", height);
    }
    static void Methods(MethodTable<Text>& m) { m("SetText", &Text::SetText); }

    void SetText(const std::string& value) { text = value; }
    Vec2 size() const { return {width, height}; }
};

}  // namespace ff
