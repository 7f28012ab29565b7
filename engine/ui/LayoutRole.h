// What a part of the screen is for, where the plain layout rule does not say it. The rule (checked by
// engine/render/LayoutCheck) is that no graphic the player reads lies on another or leaves the screen,
// except that a graphic may lie on the graphics of its own parents: a label on its button, a panel's
// children on the panel. A LayoutRole on an object widens that for the object and everything below it:
//   Ground   its graphics are a background for everything its parent holds (a panel's card, a bar's
//            track), not only for its own children; a Ground inside a Ground (a frame's inner fill)
//            is a background for the same;
//   Picture  its graphics make one drawing whose parts overlap on purpose (a hand, a cannon drawn in
//            shapes); the drawing as a whole is still checked against everything else;
//   Flight   a reward icon on its way to a counter: it crosses the field and its world labels, meets the
//            other icons of its flight, leaves whatever is drawn at `origin` (with its parts) and lands on
//            whatever is drawn at `destination`; anything else it may only pass over (a layout report counts it when it
//            stays on the same thing for a while);
//   Veil     a tint laid over the screen in parts (the warning's red edge): like a full-screen dim, it is
//            over everything by design, nothing is checked against it, and world labels show through it.
#pragma once

#include "engine/core/Component.h"

namespace ff {

enum class UiLayoutRole { Ground, Picture, Flight, Veil };

}  // namespace ff

FF_ENUM(ff::UiLayoutRole, {"Ground", 0}, {"Picture", 1}, {"Flight", 2}, {"Veil", 3})

namespace ff {

class LayoutRole : public Component {
    FF_COMPONENT(LayoutRole)
public:
    using Role = UiLayoutRole;

    Role role = Role::Picture;
    // Flight: where the icon starts and where it lands, in screen pixels (z unused); set by whoever
    // starts the flight.
    Vec3 origin{0.0f};
    Vec3 destination{0.0f};

    template <class V>
    void Fields(V& v) {
        v("role", role);
        v("origin", origin);
        v("destination", destination);
    }
};

}  // namespace ff
