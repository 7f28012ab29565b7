/*
 * Clamps a group's alpha on setting; the canvas walk clamps again, because the field can be
 * written directly.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/Image.h"

namespace ff {

void CanvasGroup::SetAlpha(float value) {
    alpha = Clamp01(value);
}

}  // namespace ff
