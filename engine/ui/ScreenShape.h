// Where the game shows on the device. The drawable is every pixel of the window (or the browser's
// canvas); the game's screen is the part of it the game draws into, and the safe area is the part of
// that screen no notch, rounded corner or system bar covers.
//
// Portrait is the game: from 3:4 to 9:21 (width : height) the game's screen is the whole drawable; a
// wider drawable (a landscape window, a tablet on its side) shows the game at 3:4, as tall as the
// drawable and centred between two bars, and a still taller one at 9:21, as wide as the drawable.
// Positions are pixels with the origin at the bottom-left.
#pragma once

#include "engine/core/Math.h"

namespace ff {

struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

// How far each edge of the drawable is covered (pixels), as the platform reports it.
struct SafeInsets {
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
    friend bool operator==(const SafeInsets&, const SafeInsets&) = default;
};

struct ScreenShape {
    glm::ivec2 drawable{1080, 1920};
    // The game's screen, in drawable pixels.
    ScreenBox game{0, 0, 1080, 1920};
    // The safe area, in the game screen's own pixels (origin at the game screen's bottom-left).
    ScreenBox safe{0, 0, 1080, 1920};
    friend bool operator==(const ScreenShape&, const ScreenShape&) = default;
};

// Width over height of the widest and of the narrowest game screen.
inline constexpr float kWidestGameAspect = 3.0f / 4.0f;
inline constexpr float kNarrowestGameAspect = 9.0f / 21.0f;

// The game's screen and safe area on a drawable of this size with these insets. Each inset is clipped
// to a quarter of its side, so a bad report never hides the game.
ScreenShape ShapeScreen(glm::ivec2 drawable, SafeInsets insets = {});

// The whole drawable as the game's screen, with no safe insets: what tests and tools that set a screen
// size directly get.
ScreenShape WholeScreen(glm::ivec2 size);

}  // namespace ff
