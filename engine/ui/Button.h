// A pressable canvas element. A press starts on the topmost raycast-target image under the pointer (the
// button on that image's object or its nearest ancestor takes it); releasing over the same button clicks
// it, which makes the named calls of onClick in order. Scene files write them as any named call:
//   {"target": "@Canvas/Menu#UiManager", "method": "SelectLevel", "argKind": "Int", "intArg": 3}
// While held over, the button and everything below it are drawn at PressedScale.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MethodCall.h"

namespace ff {

class Button : public Component {
    FF_COMPONENT(Button)
public:
    static constexpr float PressedScale = 0.95f;

    bool interactable = true;
    std::vector<MethodCall> onClick;

    template <class V>
    void Fields(V& v) {
        v("interactable", interactable);
        v("onClick", onClick);
    }
    static void Methods(MethodTable<Button>& m) {
        m("SetInteractable", &Button::SetInteractable);
        m("Click", &Button::Click);
    }

    void SetInteractable(bool value) { interactable = value; }
    // Enabled, interactable, on a live object that is active in the hierarchy, and no CanvasGroup above
    // it switches interaction off.
    bool IsClickable() const;
    // Held down and the pointer is over it: drawn at PressedScale.
    bool IsPressed() const;
    // Makes every call of onClick, in order. A call whose target is gone or has no such method logs one
    // error line and the others still run. Safe if a call destroys or deactivates this button.
    void Click();
};

}  // namespace ff
