/*
 * Shows one full-screen advert at a time, either rewarded or timed, and reports its life through
 * the caller's hooks. Open builds the screen and remembers the panel; Update then counts unscaled
 * time, fires the impression and watched hooks, and has Refresh bring the countdown and buttons up
 * to date. Every way out goes through Finish, whose _closing flag makes it run once. Hooks may
 * close the panel while Update is still running, so Update checks that flag again after each one.
 */
#include "engine/services/AdPanel.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/services/AdScreens.h"
#include "engine/services/ServiceUi.h"

namespace ff {

using namespace serviceui;

namespace {

Ref<AdPanel>& OpenPanel() {
    static Ref<AdPanel> open;
    return open;
}

// Black or white, whichever reads on the colour.
Color InkOn(Color c) {
    // Weighs the channels by how bright they look: pure yellow gives 0.886 and gets dark ink, pure
    // red gives 0.299 and gets white.
    float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return luma > 0.6f ? Hex("#1f2533") : Hex("#ffffff");
}

}  // namespace

AdPanel* OpenFullScreenAd() {
    // A panel that is already closing counts as none, so a new advert need not wait until the old
    // object is gone.
    AdPanel* panel = OpenPanel().Get();
    return panel && !panel->closing() ? panel : nullptr;
}

// Returns null, with no hook called, when another advert is up or no screen could be made.
AdPanel* AdPanel::Open(FullScreenAdCard card, FullScreenAdHooks hooks) {
    if (OpenFullScreenAd()) return nullptr;
    GameObject* root = Screen("AdvertPanel", adscreens::FullScreenOrder);
    if (!root) return nullptr;
    auto* panel = root->AddComponent<AdPanel>();
    panel->_card = std::move(card);
    panel->_hooks = std::move(hooks);
    // Read from the panel's own copy, because card has been moved from by now.
    const FullScreenAdCard& s = panel->_card;
    const AdCreative& c = s.creative;
    const Vec2 mid(0.5f, 0.5f);
    const Vec2 topLeft(0.0f, 1.0f);
    const Vec2 topRight(1.0f, 1.0f);
    const Vec2 bottom(0.5f, 0.0f);
    const Color ink = InkOn(c.background);

    Box(*root, "Backdrop", mid, {0, 0}, {3400, 3400}, c.background, UiShape::Rectangle, 0, true);
    Role(*Box(*root, "Glow", mid, {0, 330}, {900, 900}, Color{c.accent.r, c.accent.g, c.accent.b, 0.18f},
              UiShape::Circle),
         UiLayoutRole::Ground);
    adscreens::DrawPicture(*root, c, mid, {0, 330}, 1.0f);
    GameObject* tag = Box(*root, "Tag", topLeft, {100, -90}, {120, 64}, c.accent, UiShape::RoundedRectangle, 20);
    Label(*tag, "TagText", topLeft, {100, -90}, {120, 64}, "AD", 40, InkOn(c.accent));
    Label(*root, "Source", topLeft, {430, -90}, {460, 50}, (s.test ? "Test advert, " : "Advert, ") + s.source,
          30, ink, UiTextAlignment::Left);
    Label(*root, "Title", mid, {0, -170}, {1040, 130}, c.title, 92, ink);
    Label(*root, "Tagline", mid, {0, -280}, {1040, 80}, c.tagline, 44, ink);
    Press(*Box(*root, "Action", mid, {0, -470}, {640, 150}, c.accent, UiShape::RoundedRectangle, 60, true),
          *panel, "ClickCard", c.action, 60, InkOn(c.accent));
    Label(*root, "Consent", bottom, {0, 70}, {1000, 50},
          s.personalised ? "Personalised advert" : "This advert is not personalised", 30, ink);

    bool rewarded = s.kind == FullScreenAdCard::Kind::Rewarded;
    if (rewarded) {
        GameObject* track = Box(*root, "ProgressBack", bottom, {0, 170}, {900, 30}, Hex("#00000055"),
                                UiShape::RoundedRectangle, 15);
        GameObject* fill =
            Box(*track, "Progress", bottom, {0, 170}, {900, 30}, c.accent, UiShape::RoundedRectangle, 15);
        panel->_progress = fill->GetComponent<Image>();
        panel->_progress->fillMethod = UiFillMethod::Horizontal;
        panel->_progress->fillAmount = 0.0f;
        panel->_countdown = Label(*root, "Countdown", bottom, {0, 240}, {900, 70}, "", 44, ink);
        GameObject* skip = Box(*root, "Close", topRight, {-150, -90}, {230, 90}, Hex("#00000088"),
                               UiShape::RoundedRectangle, 45, true);
        Press(*skip, *panel, "Close", "SKIP", 44, Hex("#ffffff"));
        panel->_closeButton = skip;
        // The caption is taken to be the button's last child, so nothing may be added to the
        // button between Press and this line.
        panel->_closeLabel = skip->transform().children().back()->gameObject().GetComponent<Text>();
    } else {
        GameObject* timer = Box(*root, "Timer", topRight, {-100, -100}, {110, 110}, Hex("#00000088"), UiShape::Circle);
        panel->_countdown =
            Label(*timer, "TimerText", topRight, {-100, -100}, {110, 110}, "", 52, Hex("#ffffff"));
        // Over the timer it takes the place of.
        GameObject* close = Box(*timer, "Close", topRight, {-100, -100}, {110, 110}, Hex("#000000cc"),
                                UiShape::Circle, 0, true);
        Press(*close, *panel, "Close", "X", 56, Hex("#ffffff"));
        // Refresh shows it as soon as CanClose holds, which for a card of zero seconds is already
        // the call below.
        close->SetActive(false);
        panel->_closeButton = close;
    }
    panel->Refresh();
    adscreens::KeepAcrossScenes(*root);
    OpenPanel() = panel;
    return panel;
}

// A rewarded advert can be left at any time, at the cost of the reward; the other kind must run
// its full time. The small tolerance absorbs rounding in the summed frame times.
bool AdPanel::CanClose() const {
    return _card.kind == FullScreenAdCard::Kind::Rewarded || _elapsed + 1e-6 >= _card.seconds;
}

void AdPanel::Update() {
    if (_closing) return;
    // The first update reports the impression and adds no time, so the frame spent building the
    // screen is not counted.
    if (!_impressed) {
        _impressed = true;
        if (_hooks.impression) _hooks.impression();
        if (_closing) return;
    } else {
        _elapsed += Time::unscaledDeltaTime();
    }
    bool due = _elapsed + 1e-6 >= _card.seconds;
    // The reward is reported once, when the time is up and not on closing; the panel then stays
    // open unless autoClose is set.
    if (due && _card.kind == FullScreenAdCard::Kind::Rewarded && !_watched) {
        _watched = true;
        if (_hooks.watched) _hooks.watched();
        if (_closing) return;
    }
    Refresh();
    if (due && _card.autoClose) Finish(true);
}

void AdPanel::Refresh() {
    double left = std::max(0.0, _card.seconds - _elapsed);
    // Rounds up, so 2.4 seconds left shows 3; the tolerance keeps 3.0000001 from showing 4.
    int shown = static_cast<int>(std::ceil(left - 1e-6));
    if (_card.kind == FullScreenAdCard::Kind::Rewarded) {
        if (_progress)
            _progress->SetFill(_card.seconds > 0 ? static_cast<float>(_elapsed / _card.seconds) : 1.0f);
        if (_countdown) _countdown->text = _watched ? "Reward earned!" : "Reward in " + std::to_string(shown);
        if (_closeLabel) _closeLabel->text = _watched ? "CLOSE" : "SKIP";
        return;
    }
    bool open = CanClose();
    if (_countdown) _countdown->text = open ? "" : std::to_string(shown);
    if (_closeButton && _closeButton->activeSelf() != open) _closeButton->SetActive(open);
}

void AdPanel::Close() {
    if (_closing || !CanClose()) return;
    Finish(true);
}

void AdPanel::ClickCard() {
    if (!_closing && _hooks.clicked) _hooks.clicked();
}

// Closes even before CanClose allows it, and without calling the closed hook.
void AdPanel::Dismiss() {
    Finish(false);
}

void AdPanel::Finish(bool notify) {
    if (_closing) return;
    // Set before anything else, so a call back into Close or Dismiss from the closed hook does
    // nothing. That hook gets _watched, which tells a finished rewarded advert from a skipped one.
    _closing = true;
    Engine::Get().Destroy(&gameObject());
    if (notify && _hooks.closed) _hooks.closed(_watched);
}

}  // namespace ff
