// Fades and locks a whole subtree of a canvas: its alpha multiplies every graphic below it, and it can
// make the buttons below it ignore presses or let presses through to what lies underneath.
#pragma once

#include "engine/core/Component.h"

namespace ff {

class CanvasGroup : public Component {
    FF_COMPONENT(CanvasGroup)
public:
    float alpha = 1.0f;
    // False: buttons below still catch presses but never click.
    bool interactable = true;
    // False: graphics below are skipped by hit testing, so presses reach what is under them.
    bool blocksRaycasts = true;

    template <class V>
    void Fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }
    static void Methods(MethodTable<CanvasGroup>& m) {
        m("SetAlpha", &CanvasGroup::SetAlpha);
        m("SetInteractable", &CanvasGroup::SetInteractable);
    }

    // Clamped to 0..1, so overshooting tweens do not brighten the subtree.
    void SetAlpha(float value);
    void SetInteractable(bool value) { interactable = value; }
};

}  // namespace ff
