#include "engine/ui/ScreenShape.h"

#include <algorithm>
#include <cmath>

namespace ff {

ScreenShape WholeScreen(glm::ivec2 size) {
    ScreenShape s;
    s.drawable = size;
    s.game = {0, 0, size.x, size.y};
    s.safe = s.game;
    return s;
}

ScreenShape ShapeScreen(glm::ivec2 drawable, SafeInsets insets) {
    ScreenShape s = WholeScreen(drawable);
    if (drawable.x <= 0 || drawable.y <= 0) return s;
    const float aspect = static_cast<float>(drawable.x) / static_cast<float>(drawable.y);
    // A whole-pixel tolerance, so that a drawable of exactly 3:4 or 9:21 is not trimmed by rounding.
    if (aspect > kWidestGameAspect && drawable.x - std::lround(drawable.y * kWidestGameAspect) > 1) {
        int width = static_cast<int>(std::lround(static_cast<float>(drawable.y) * kWidestGameAspect));
        s.game = {(drawable.x - width) / 2, 0, width, drawable.y};
    } else if (aspect < kNarrowestGameAspect &&
               drawable.y - std::lround(drawable.x / kNarrowestGameAspect) > 1) {
        int height = static_cast<int>(std::lround(static_cast<float>(drawable.x) / kNarrowestGameAspect));
        s.game = {0, (drawable.y - height) / 2, drawable.x, height};
    }
    // The insets are the drawable's; the game screen may already stand clear of some of them.
    auto clip = [](int inset, int limit) { return std::clamp(inset, 0, limit / 4); };
    const int left = std::max(0, clip(insets.left, drawable.x) - s.game.x);
    const int right = std::max(0, clip(insets.right, drawable.x) - (drawable.x - s.game.x - s.game.width));
    const int bottom = std::max(0, clip(insets.bottom, drawable.y) - s.game.y);
    const int top = std::max(0, clip(insets.top, drawable.y) - (drawable.y - s.game.y - s.game.height));
    s.safe = {left, bottom, s.game.width - left - right, s.game.height - bottom - top};
    return s;
}

}  // namespace ff
