// What a frame shows the player as rectangles, and the check that no two of them overlap and none
// leaves the screen, except where the scene means them to (engine/ui/LayoutRole.h states the rule).
//
// A box is a canvas image (icons by the square they are drawn in), a canvas text by the extent of its
// letters, or a world label as the renderer projects, sizes and slides it; all in the game screen's
// pixels. A canvas image that covers the whole screen (a loading screen, a panel's dimmed backdrop) is
// a cover: nothing is checked against it, what lies under it is not checked against what lies over
// it, and what an opaque cover hides is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/FrameDesc.h"
#include "engine/ui/LayoutRole.h"
#include "engine/ui/ScreenShape.h"

namespace ff {

class FontAtlas;

struct LayoutBox {
    enum class Kind { Image, Text, Label };
    Kind kind = Kind::Image;
    // The object's path from its canvas ("HUD/CoinCounter/Value") or, for a label, from the scene root.
    std::string name;
    std::string text;  // texts and labels
    PixelRect rect;    // axis-aligned, game screen pixels, origin bottom-left
    // Drawing order: labels first (far to near), then the canvases.
    int order = 0;
    // Covers drawn before this box; boxes are only checked against boxes of the same layer.
    int layer = 0;
    bool cover = false;

    // What the rules read, valid for the frame the boxes were collected in.
    const GameObject* object = nullptr;
    const GameObject* picture = nullptr;      // the nearest Picture above (or on) the object
    const GameObject* groundScope = nullptr;  // Ground: the object whose subtree may lie on it
    bool flight = false;
    bool veil = false;
    Vec2 origin{0.0f};       // Flight: where it starts
    const GameObject* leaves = nullptr;  // Flight: the widget it starts on, whose parts it may lie on
    Vec2 destination{0.0f};  // Flight: where it lands
    // The object's handle (index and generation), telling apart boxes of like-named objects over frames.
    uint64_t id = 0;

    bool IsLabel() const { return kind == Kind::Label; }
};

struct LayoutProblem {
    enum class Kind { Overlap, OffScreen };
    Kind kind = Kind::Overlap;
    // The boxes, by index into the checked list; `b` is -1 for an off-screen box.
    int a = -1;
    int b = -1;
    // A flying icon over something it neither leaves nor lands on: a fault only if it stays there.
    bool passing = false;
};

// A box in a line: `label Level0/Stage1/Gate0/Label "X10"`, `text HUD/Progress/LevelNumber "LEVEL 2"`.
std::string Describe(const LayoutBox& box);
// One line: "overlap: <a> and <b>" or "off screen: <a> at x..x, y..y of W x H".
std::string Describe(const LayoutProblem& problem, const std::vector<LayoutBox>& boxes, ScreenBox screen);

// A world label that made way this frame (see PlaceLabels), and for what: both in Describe's words.
struct HiddenLabel {
    std::string name;  // the label's object path, whatever it says
    std::string label;
    std::string by;
};

// Every box of the frame as it would be drawn now: the active scene's canvases (laid out first) and world
// labels through the main camera. Texts and labels need the font to be measured; without one they are
// left out. `hidden` (optional) gets the labels that made way for the HUD, a nearer label or the edge.
void CollectLayout(FontAtlas* font, std::vector<LayoutBox>& out, std::vector<HiddenLabel>* hidden = nullptr);

// The problems among `boxes` on a game screen of `screen` size whose safe area is `safe` (both in the
// screen's pixels): world labels must stay on the screen, canvas boxes in the safe area, save along an
// axis on which they reach past both edges (a strip or backdrop drawn edge to edge). Rectangles that
// touch or overlap by less than a pixel do not count.
std::vector<LayoutProblem> CheckLayout(const std::vector<LayoutBox>& boxes, ScreenBox screen, ScreenBox safe);

}  // namespace ff
