/*
 * Turns one frame into a list of rectangles and finds those that collide or slip off the screen.
 * CollectLayout gathers placed world labels and canvas items, drops what cannot be seen, numbers
 * the layers between covers and copies the layout roles found on each object and its ancestors
 * into its box. CheckLayout then tests every box that is not a cover or veil against its bounds
 * and against later boxes of its layer, and lets Meant excuse the intended overlaps. Meant climbs
 * the live hierarchy through the boxes' raw pointers, so the check must run while those objects
 * still exist. Describe puts boxes and problems into words.
 */
#include "engine/render/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/FontAtlas.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayBuilder.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDraw.h"

namespace ff {
namespace {

// Less than this (pixels) is touching, not overlapping, and a box this close to an edge is on screen.
constexpr float kTolerance = 1.0f;
// Fainter than this is not seen.
constexpr float kInvisibleAlpha = 0.02f;
// A screen-covering image at least this solid counts as hiding everything drawn before it.
constexpr float kOpaqueAlpha = 0.95f;

// Names are put in front while climbing, and stopAt's own name is included: for Value under
// CoinCounter with stopAt HUD the result is "HUD/CoinCounter/Value". A null stopAt climbs to the
// scene root.
std::string PathOf(const GameObject& object, const GameObject* stopAt) {
    std::string path = object.name;
    if (&object == stopAt) return path;
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) {
        path = t->gameObject().name + "/" + path;
        if (&t->gameObject() == stopAt) break;
    }
    return path;
}

// Null on either side gives false, so Meant can pass a flight's `leaves` even when no widget was
// found.
bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* object) {
    if (!ancestor || !object) return false;
    for (const Transform* t = &object->transform(); t; t = t->parent()) {
        if (&t->gameObject() == ancestor) return true;
    }
    return false;
}

bool HasRole(const GameObject& object, UiLayoutRole role) {
    for (const LayoutRole* r : object.GetComponents<LayoutRole>()) {
        // A disabled role counts as absent, here and in ReadRoles.
        if (r->enabled() && r->role == role) return true;
    }
    return false;
}

// A ground lies under everything its parent holds; one inside another ground lies under the same.
const GameObject* GroundScope(const GameObject& ground) {
    const GameObject* object = &ground;
    // For Panel > GroundA > GroundB both grounds get Panel. If every ancestor is a ground, the
    // topmost object is the scope.
    while (const Transform* parent = object->transform().parent()) {
        object = &parent->gameObject();
        if (!HasRole(*object, UiLayoutRole::Ground)) return object;
    }
    return object;
}

// Climbs from the object to the root, so the nearest role is met first. Picture and Flight keep
// that first one, Veil is inherited from any ancestor, and Ground counts only on the object
// itself.
void ReadRoles(LayoutBox& box) {
    if (!box.object) return;
    for (const Transform* t = &box.object->transform(); t; t = t->parent()) {
        for (const LayoutRole* role : t->gameObject().GetComponents<LayoutRole>()) {
            if (!role->enabled()) continue;
            switch (role->role) {
                case UiLayoutRole::Ground:
                    if (t == &box.object->transform()) box.groundScope = GroundScope(*box.object);
                    break;
                case UiLayoutRole::Picture:
                    if (!box.picture) box.picture = &t->gameObject();
                    break;
                case UiLayoutRole::Veil:
                    box.veil = true;
                    break;
                case UiLayoutRole::Flight:
                    // An outer Flight must not overwrite the endpoints of the nearer one.
                    if (!box.flight) {
                        box.flight = true;
                        box.origin = Vec2(role->origin);
                        box.destination = Vec2(role->destination);
                    }
                    break;
            }
        }
    }
}

// Empty text is blank too, as all_of is true for an empty range.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

// Edges count as inside and no tolerance applies, so a flight that starts exactly on a border
// still belongs to that box.
bool Contains(const PixelRect& r, Vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The extents go negative when the boxes are apart. Both must exceed the tolerance: boxes spanning
// 0..100 and 99.5..200 in x share 0.5 pixels and only touch.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kTolerance && h > kTolerance;
}

// Whether a and b may overlap by the scene's design (see LayoutRole.h).
bool Meant(const LayoutBox& a, const LayoutBox& b) {
    if (IsAncestorOrSelf(a.object, b.object) || IsAncestorOrSelf(b.object, a.object)) return true;
    // The null test matters: without it, any two boxes outside a picture would count as parts of
    // the same one.
    if (a.picture && a.picture == b.picture) return true;
    if (a.groundScope && IsAncestorOrSelf(a.groundScope, b.object)) return true;
    if (b.groundScope && IsAncestorOrSelf(b.groundScope, a.object)) return true;
    // A flight may lie over other flights, labels, whatever holds its start or landing point, and
    // the parts of the widget it leaves.
    auto meets = [](const LayoutBox& flight, const LayoutBox& other) {
        return flight.flight && (other.flight || other.IsLabel() || Contains(other.rect, flight.origin) ||
                                 Contains(other.rect, flight.destination) || IsAncestorOrSelf(flight.leaves, other.object));
    };
    // Either box can be the flight, since the pair comes in drawing order.
    return meets(a, b) || meets(b, a);
}

// Whether `r` leaves `bound` along one axis; reaching past both of its edges is a strip, not a slip.
bool Leaves(float at, float length, float from, float room) {
    const float end = at + length;
    // In a room of 0..1080 a strip at -20..1100 is accepted, while a box at -20..300 goes on to
    // the next test and is reported.
    if (at <= from + kTolerance && end >= from + room - kTolerance) return false;
    return at < from - kTolerance || end > from + room + kTolerance;
}

std::string Span(float from, float length) {
    char text[48];
    std::snprintf(text, sizeof text, "%.0f..%.0f", static_cast<double>(from), static_cast<double>(from + length));
    return text;
}

}  // namespace

std::string Describe(const LayoutBox& box) {
    const char* kind = box.kind == LayoutBox::Kind::Image ? "image" : box.kind == LayoutBox::Kind::Text ? "text" : "label";
    std::string line = std::string(kind) + " " + box.name;
    if (!box.text.empty()) {
        std::string shown = box.text;
        // Line breaks become spaces so that a description stays on one line.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        line += " \"" + shown + "\"";
    }
    return line;
}

std::string Describe(const LayoutProblem& problem, const std::vector<LayoutBox>& boxes, ScreenBox screen) {
    // The indices are only meaningful with the same list that CheckLayout was given. `b` is read
    // for overlaps alone, because it is -1 for an off-screen box.
    const LayoutBox& a = boxes[static_cast<size_t>(problem.a)];
    if (problem.kind == LayoutProblem::Kind::Overlap) {
        return "overlap: " + Describe(a) + " and " + Describe(boxes[static_cast<size_t>(problem.b)]);
    }
    return "off screen: " + Describe(a) + " at x " + Span(a.rect.x, a.rect.width) + ", y " +
           Span(a.rect.y, a.rect.height) + " of " + std::to_string(screen.width) + " x " +
           std::to_string(screen.height);
}

void CollectLayout(FontAtlas* font, std::vector<LayoutBox>& out, std::vector<HiddenLabel>* hidden) {
    out.clear();
    // Cleared before the font is looked at, so without a font the caller gets an empty list and
    // not the last frame's.
    if (hidden) hidden->clear();
    std::vector<UiDrawItem> items;
    CollectCanvas(items);
    std::vector<CanvasItem> canvas;
    // The code below relies on canvas[i] describing items[i], both when measuring boxes and when
    // naming a label's blocker.
    ToCanvasItems(items, canvas);
    std::vector<LayoutBox> boxes;
    if (font && font->Loaded()) {
        std::vector<WorldLabel> labels;
        std::vector<const TextLabel*> from;
        // from[i] is the component behind labels[i]; PlaceLabels reports its results as indices
        // into `labels`.
        CollectWorldLabels(labels, &from);
        std::vector<PlacedLabel> placed;
        std::vector<LabelGaveWay> gaveWay;
        PlaceLabels(labels, DescribeMainCamera(), *font, canvas, placed, &gaveWay);
        auto labelName = [&](std::size_t i) { return PathOf(from[i]->gameObject(), nullptr); };
        for (const PlacedLabel& p : placed) {
            LayoutBox box;
            box.kind = LayoutBox::Kind::Label;
            box.object = &from[p.index]->gameObject();
            box.name = labelName(p.index);
            box.text = labels[p.index].text;
            box.rect = p.box;
            boxes.push_back(std::move(box));
        }
        if (hidden) {
            for (const LabelGaveWay& g : gaveWay) {
                HiddenLabel h;
                h.name = labelName(g.index);
                h.label = "label " + labelName(g.index) + " \"" + labels[g.index].text + "\"";
                // The largest size_t marks a label that gave way to no other item, so it must be
                // ruled out before `blocker` is used as an index.
                if (g.blocker == static_cast<std::size_t>(-1)) {
                    h.by = "the screen's edge";
                } else if (g.toCanvas) {
                    // With toCanvas set, `blocker` indexes the canvas items; otherwise it indexes
                    // the labels.
                    const UiDrawItem& item = items[g.blocker];
                    GameObject* object = item.object.Get();
                    Canvas* root = object ? Canvas::RootCanvasOf(*object) : nullptr;
                    h.by = std::string(item.kind == UiDrawItem::Kind::Image ? "image " : "text ") +
                           (object ? PathOf(*object, root ? &root->gameObject() : nullptr) : std::string("?"));
                    if (item.kind == UiDrawItem::Kind::Text) h.by += " \"" + item.text + "\"";
                } else {
                    h.by = "label " + labelName(g.blocker) + " \"" + labels[g.blocker].text + "\"";
                }
                hidden->push_back(std::move(h));
            }
        }
    }

    // An index into `boxes`, not `items`: labels come before the canvas boxes and skipped items
    // leave no box.
    int lastOpaqueCover = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        const UiDrawItem& item = items[i];
        GameObject* object = item.object.Get();
        if (!object || item.color.a < kInvisibleAlpha) continue;
        LayoutBox box;
        box.object = object;
        // The handle's index fills the upper 32 bits and its generation the lower: index 5,
        // generation 2 gives 5 * 2^32 + 2 = 21474836482.
        box.id = (static_cast<uint64_t>(object->GetHandle().index) << 32) | object->GetHandle().generation;
        Canvas* root = Canvas::RootCanvasOf(*object);
        box.name = PathOf(*object, root ? &root->gameObject() : nullptr);
        if (item.kind == UiDrawItem::Kind::Image) {
            if (item.rect.width <= 0.0f || item.rect.height <= 0.0f) continue;
            // The fill amount only matters with a fill method; an image without one is drawn whole
            // whatever the amount says.
            if (item.fillMethod != UiFillMethod::None && item.fillAmount <= 0.0f) continue;
            box.kind = LayoutBox::Kind::Image;
            box.cover = CoversScreen(item.rect);
            const bool flat = item.shape == UiShape::Rectangle || item.shape == UiShape::RoundedRectangle;
            // boxes.size() is the index this box is about to get, as no skip lies between here and
            // the push_back for an image.
            if (box.cover && flat && item.color.a >= kOpaqueAlpha) lastOpaqueCover = static_cast<int>(boxes.size());
        } else {
            // Written as a negated comparison so that a NaN font size is skipped as well.
            if (!font || !font->Loaded() || Blank(item.text) || !(item.fontSize > 0.0f)) continue;
            box.kind = LayoutBox::Kind::Text;
            box.text = item.text;
        }
        box.rect = CanvasItemBox(canvas[i], font);
        boxes.push_back(std::move(box));
    }

    // What an opaque cover hides is not seen at all.
    const size_t first = lastOpaqueCover < 0 ? 0 : static_cast<size_t>(lastOpaqueCover);
    int layer = 0;
    // Starts at the cover itself, which stays in the list. With a cover at index 7, boxes 0 to 6
    // are dropped, and any world labels are among them because they were added first.
    for (size_t i = first; i < boxes.size(); ++i) {
        LayoutBox& box = boxes[i];
        box.order = static_cast<int>(out.size());
        box.layer = layer;
        // Raised after the cover takes its number: boxes before the first cover are layer 0, those
        // after it layer 1, so the two groups are never compared.
        if (box.cover) ++layer;
        ReadRoles(box);
        out.push_back(std::move(box));
    }
    // A flight leaves the widget it starts on with all its parts (a bar of blocks it bursts from): the
    // outermost graphic drawn at its start, below the canvas itself.
    for (LayoutBox& box : out) {
        if (!box.flight) continue;
        for (const LayoutBox& other : out) {
            if (other.flight || other.IsLabel() || other.cover || !Contains(other.rect, box.origin)) continue;
            // A candidate replaces the current one only if it is its ancestor, which ends at the
            // outermost graphic of that branch. Among unrelated widgets at the start point the
            // first drawn stays.
            if (!box.leaves || IsAncestorOrSelf(other.object, box.leaves)) box.leaves = other.object;
        }
    }
}

// Off-screen problems come first, then overlaps. Each pair is tested once with a < b, so `b` is
// the one drawn later; four boxes make six pairs.
std::vector<LayoutProblem> CheckLayout(const std::vector<LayoutBox>& boxes, ScreenBox screen, ScreenBox safe) {
    std::vector<LayoutProblem> problems;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LayoutBox& box = boxes[i];
        if (box.cover || box.veil) continue;
        // The conditional yields a temporary ScreenBox in both cases, and binding it to a const
        // reference keeps it alive for the rest of the loop body.
        const ScreenBox& bound = box.IsLabel() ? ScreenBox{0, 0, screen.width, screen.height} : safe;
        // The axes are judged separately: a strip that spans the full width is still reported if
        // it slips past the bottom. A box off on both axes gives one problem.
        if (Leaves(box.rect.x, box.rect.width, static_cast<float>(bound.x), static_cast<float>(bound.width)) ||
            Leaves(box.rect.y, box.rect.height, static_cast<float>(bound.y), static_cast<float>(bound.height))) {
            problems.push_back({LayoutProblem::Kind::OffScreen, static_cast<int>(i), -1});
        }
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LayoutBox& a = boxes[i];
        if (a.cover || a.veil) continue;
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const LayoutBox& b = boxes[j];
            // Meant comes last because it climbs parent chains; the flag, layer and rectangle
            // tests rule out pairs more cheaply.
            if (b.cover || b.veil || a.layer != b.layer || !Overlap(a.rect, b.rect) || Meant(a, b)) continue;
            // An overlap that involves a flight is marked as passing, so the caller can wait and
            // see whether it stays.
            problems.push_back({LayoutProblem::Kind::Overlap, static_cast<int>(i), static_cast<int>(j), a.flight || b.flight});
        }
    }
    return problems;
}

}  // namespace ff
