/*
 * Assembles canvas objects from code: Screen makes a root with its Canvas, Box and Label add
 * children below a given object, and Press turns a box into a button. Box and Label both go
 * through Place, whose UiRect measures from the screen's safe area and not from the parent, so
 * nesting decides hierarchy and drawing order but not position.
 */
#include "engine/ui/ServiceUi.h"

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace ff::serviceui {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The setters only store values; the layout pass moves the object once it finds they differ from
// the last placement.
void Place(GameObject& go, Vec2 anchor, Vec2 offset, Vec2 size) {
    auto* rect = go.AddComponent<UiRect>();
    rect->SetAnchor(anchor);
    rect->SetOffset(offset);
    rect->SetSize(size);
}

}  // namespace

Color Hex(std::string_view hex) {
    if (hex.size() != 7 && hex.size() != 9) return {};
    if (hex[0] != '#') return {};
    // Alpha starts at 1 because the six-digit form fills only three channels: "#ff8000" gives
    // 255/255, 128/255 and 0/255, about (1, 0.5, 0), and stays opaque.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < (hex.size() - 1) / 2; ++i) {
        int hi = HexDigit(hex[1 + 2 * i]);
        int lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return {};
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

GameObject* Screen(const std::string& name, int sortOrder) {
    Scene* scene = Engine::Get().activeScene();
    if (!scene) return nullptr;
    GameObject* root = scene->CreateGameObject(name);
    root->AddComponent<Canvas>()->sortOrder = sortOrder;
    return root;
}

GameObject* Box(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size, Color color,
                UiShape shape, float cornerRadius, bool catchesPresses) {
    Scene* scene = parent.scene();
    GameObject* go = scene->CreateGameObject(name, &parent.transform());
    Place(*go, anchor, offset, size);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    image->shape = shape;
    image->cornerRadius = cornerRadius;
    // When false, UiSystem::Raycast skips this image and the press reaches what lies below, so a
    // box meant for Press needs true.
    image->raycastTarget = catchesPresses;
    return go;
}

Text* Label(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
            const std::string& text, float fontSize, Color color, UiTextAlignment alignment) {
    GameObject* go = parent.scene()->CreateGameObject(name, &parent.transform());
    Place(*go, anchor, offset, size);
    auto* label = go->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    return label;
}

void Role(GameObject& object, UiLayoutRole role) {
    object.AddComponent<LayoutRole>()->role = role;
}

Button* Press(GameObject& box, Component& target, std::string_view method, const std::string& label,
              float fontSize, Color labelColor) {
    auto* button = box.AddComponent<Button>();
    MethodCall call;
    call.target = Ref<Component>(&target);
    call.method = std::string(method);
    button->onClick.push_back(std::move(call));
    if (!label.empty()) {
        // UiRect ignores the parent's position, so the label repeats the box's anchor, offset and
        // size to cover it. A box given a label must therefore already have a UiRect, as those
        // from Box do.
        auto* rect = box.GetComponent<UiRect>();
        Label(box, "Label", {rect->anchorX, rect->anchorY}, {rect->offsetX, rect->offsetY}, rect->size(),
              label, fontSize, labelColor);
    }
    return button;
}

}  // namespace ff::serviceui
