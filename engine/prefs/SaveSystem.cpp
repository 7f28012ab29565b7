/*
 * Forwards each frame step to whichever preference store is installed at that moment.
 */
#include "engine/prefs/SaveSystem.h"

#include "engine/prefs/Prefs.h"

namespace ff {

SaveSystem& SaveSystem::Get() {
    static SaveSystem system;
    return system;
}

void SaveSystem::Step(float dt) {
    (void)dt;
    Prefs::Store().AfterFrame();
}

}  // namespace ff
