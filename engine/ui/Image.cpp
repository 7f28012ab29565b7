/*
 * Keeps fill and alpha within 0..1 through Clamp01, which the drawing and group code share.
 */
#include "engine/ui/Image.h"

namespace ff {

float Clamp01(float value) {
    if (!(value > 0.0f)) return 0.0f;  // also NaN
    return value < 1.0f ? value : 1.0f;
}

void Image::SetFill(float amount) {
    fillAmount = Clamp01(amount);
}

void Image::SetAlpha(float alpha) {
    color.a = Clamp01(alpha);
}

}  // namespace ff
