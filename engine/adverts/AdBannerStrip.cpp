/*
 * Builds a banner as a screen of its own and reports taps on it. Open turns size and position into
 * an anchor and a centre, places the boxes and labels from that centre, and picks one of two
 * layouts by size. The caller's callback is kept in the component, and a press on the background
 * box reaches it through Click. The finished screen is set to outlive its scene before it is
 * returned.
 */
#include "engine/adverts/AdBannerStrip.h"

#include "engine/adverts/AdScreens.h"
#include "engine/ui/ServiceUi.h"

namespace ff {

using namespace serviceui;

namespace {

constexpr float kMargin = 12.0f;

// The anchor and the offset of the banner's centre from it.
void Where(AdPosition position, Vec2 size, Vec2& anchor, Vec2& offset) {
    // Offsets run to the banner's centre, so each is half the box plus the margin: a 1000 x 160
    // strip at TopLeft gives w = 512 and h = 92, hence a centre at (512, -92) from the corner.
    const float w = size.x / 2 + kMargin;
    const float h = size.y / 2 + kMargin;
    switch (position) {
        case AdPosition::Top:
            anchor = {0.5f, 1.0f}, offset = {0, -h};
            return;
        case AdPosition::Bottom:
            anchor = {0.5f, 0.0f}, offset = {0, h};
            return;
        case AdPosition::TopLeft:
            anchor = {0.0f, 1.0f}, offset = {w, -h};
            return;
        case AdPosition::TopRight:
            anchor = {1.0f, 1.0f}, offset = {-w, -h};
            return;
        case AdPosition::BottomLeft:
            anchor = {0.0f, 0.0f}, offset = {w, h};
            return;
        case AdPosition::BottomRight:
            anchor = {1.0f, 0.0f}, offset = {-w, h};
            return;
        case AdPosition::Center:
            anchor = {0.5f, 0.5f}, offset = {0, 0};
            return;
    }
    // A value outside the enum, such as a wrong number written in a scene, lands at the bottom.
    anchor = {0.5f, 0.0f}, offset = {0, h};
}

}  // namespace

// The medium rectangle keeps its 300 x 250 shape at three times the size.
Vec2 AdBannerStrip::SizeOf(BannerSize size) {
    return size == BannerSize::MediumRectangle ? Vec2(900, 750) : Vec2(1000, 160);
}

AdBannerStrip* AdBannerStrip::Open(BannerSize size, AdPosition position, const AdCreative& c, bool test,
                                   std::function<void()> clicked) {
    GameObject* root = Screen("AdvertBanner", adscreens::BannerOrder);
    if (!root) return nullptr;
    auto* strip = root->AddComponent<AdBannerStrip>();
    strip->_clicked = std::move(clicked);
    Vec2 box = SizeOf(size);
    Vec2 anchor, centre;
    Where(position, box, anchor, centre);
    auto at = [&](float x, float y) { return centre + Vec2(x, y); };
    const Color ink = Hex("#ffffff");
    GameObject* back =
        Box(*root, "Strip", anchor, centre, box, c.background, UiShape::RoundedRectangle, 18, true);
    // The name has to match the one registered in Methods.
    Press(*back, *strip, "Click", "", 0, ink);
    Role(*back, UiLayoutRole::Ground);
    GameObject* tag = Box(*root, "Tag", anchor, at(-box.x / 2 + 44, box.y / 2 - 26), {64, 36}, c.accent,
                          UiShape::RoundedRectangle, 10);
    Label(*tag, "TagText", anchor, at(-box.x / 2 + 44, box.y / 2 - 26), {64, 36}, test ? "TEST" : "AD", 22,
          Hex("#1f2533"));
    if (size == BannerSize::MediumRectangle) {
        adscreens::DrawPicture(*root, c, anchor, at(0, 120), 0.55f);
        Label(*root, "Title", anchor, at(0, -170), {860, 90}, c.title, 64, ink);
        Label(*root, "Tagline", anchor, at(0, -240), {860, 50}, c.tagline, 34, ink);
        GameObject* action =
            Box(*root, "Action", anchor, at(0, -320), {420, 90}, c.accent, UiShape::RoundedRectangle, 40);
        Label(*action, "ActionText", anchor, at(0, -320), {420, 90}, c.action, 40, Hex("#1f2533"));
        adscreens::KeepAcrossScenes(*root);
        return strip;
    }
    // The strip has three columns, measured from its centre: the picture up to about -278, the
    // text from -260 to 220, the button from 245 to 475. Widening one means moving its neighbours.
    adscreens::DrawPicture(*root, c, anchor, at(-box.x / 2 + 150, -4), 0.2f);
    Label(*root, "Title", anchor, at(-20, 24), {480, 60}, c.title, 44, ink, UiTextAlignment::Left);
    Label(*root, "Tagline", anchor, at(-20, -30), {480, 44}, c.tagline, 24, ink, UiTextAlignment::Left);
    GameObject* action =
        Box(*root, "Action", anchor, at(box.x / 2 - 140, 0), {230, 90}, c.accent, UiShape::RoundedRectangle, 40);
    Label(*action, "ActionText", anchor, at(box.x / 2 - 140, 0), {230, 90}, c.action, 36, Hex("#1f2533"));
    adscreens::KeepAcrossScenes(*root);
    return strip;
}

}  // namespace ff
