/*
 * Decides whether a button may react to a press and makes its configured calls when it is clicked.
 * UiSystem holds the press itself: it consults IsClickable when choosing and keeping a pressed
 * button and calls Click on a release over that same button, while IsPressed only reads that state
 * back.
 */
#include "engine/ui/Button.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"

namespace ff {

bool Button::IsClickable() const {
    if (!enabled() || !interactable) return false;
    const GameObject& go = gameObject();
    if (!go.activeInHierarchy() || go.IsDestroying()) return false;
    // Starts at the button's own object, so a CanvasGroup beside the button counts too. One
    // enabled, locked group anywhere up to the root is enough; an interactable group nearer the
    // button cannot undo it.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (g->enabled() && !g->interactable) return false;
        }
    }
    return true;
}

bool Button::IsPressed() const {
    UiSystem& ui = UiSystem::Get();
    return ui.pressedAndOver() && ui.pressedButton() == this;
}

void Button::Click() {
    // Copies: a call may destroy this button (even at once), and with it the list and the name.
    const std::string name = gameObject().name;
    const std::vector<MethodCall> calls = onClick;
    Log::Info("Button '" + name + "' clicked");
    for (size_t i = 0; i < calls.size(); ++i) {
        const MethodCall& call = calls[i];
        // Resolved on each turn, not up front, because an earlier call in the list may have
        // destroyed this one's target.
        Component* target = call.target.Get();
        if (!target) {
            Log::Error("Button '" + name + "': click call " + std::to_string(i + 1) + " (\"" + call.method +
                       "\") has no target: it was never set or has been destroyed");
            continue;
        }
        if (!target->CallMethod(call.method, call.Arg())) {
            Log::Error("Button '" + name + "': " + target->TypeName() + " on '" + target->gameObject().name +
                       "' has no method \"" + call.method + "\"");
        }
    }
}

}  // namespace ff
