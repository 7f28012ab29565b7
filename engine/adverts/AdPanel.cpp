/*
 * Runs one full-screen advert from opening to closing. Open builds the card, registers the panel
 * as the open one and pauses the game; Update then counts unscaled time, fires the impression and
 * watched hooks once each, and redraws the countdown. The ways out (the close button, auto-close
 * and Dismiss) meet in Finish, which acts once, releases the pause and destroys the screen. The
 * elapsed time and the closing flag steer it all, and because hooks may end the advert, the flag
 * is read again after those that Update calls.
 */
#include "engine/adverts/AdPanel.h"

#include <cmath>

#include "engine/adverts/AdScreens.h"
#include "engine/core/Engine.h"
#include "engine/ui/ServiceUi.h"

namespace ff {

using namespace serviceui;

namespace {

// The single slot that keeps adverts from stacking, whichever network opens them.
Ref<AdPanel>& OpenPanel() {
    static Ref<AdPanel> open;
    return open;
}

// Black or white, whichever reads on the colour.
Color InkOn(Color c) {
    // Weighted brightness, since green looks brighter than blue: the default accent (1, 0.82,
    // 0.23) gives about 0.81 and gets dark ink, the default background (0.12, 0.17, 0.33) about
    // 0.17 and gets white.
    float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return luma > 0.6f ? Hex("#1f2533") : Hex("#ffffff");
}

}  // namespace

AdPanel* OpenFullScreenAd() {
    // A panel that is closing no longer counts as open, so a closed hook can open the next advert
    // straight away.
    AdPanel* panel = OpenPanel().Get();
    return panel && !panel->closing() ? panel : nullptr;
}

AdPanel* AdPanel::Open(FullScreenAdCard card, FullScreenAdHooks hooks) {
    if (OpenFullScreenAd()) return nullptr;
    GameObject* root = Screen("AdvertPanel", adscreens::FullScreenOrder);
    if (!root) return nullptr;
    auto* panel = root->AddComponent<AdPanel>();
    panel->_card = std::move(card);
    panel->_hooks = std::move(hooks);
    // Read from the panel's copy, because the parameter has been moved from.
    const FullScreenAdCard& s = panel->_card;
    const AdCreative& c = s.creative;
    const Vec2 mid(0.5f, 0.5f);
    const Vec2 topRight(1.0f, 1.0f);
    const Color ink = InkOn(c.background);

    // The card over a dark veil: the game stands still behind it, dimmed; the way out sits on the veil.
    const Color veilInk = Hex("#ffffff");
    Box(*root, "Backdrop", mid, {0, 0}, {3400, 3400}, Hex("#0b1020b0"), UiShape::Rectangle, 0, true);
    auto onCard = [](float x, float y) { return Vec2(x, y - 60.0f); };
    Role(*Box(*root, "Card", mid, onCard(0, 0), {920, 1400}, c.background, UiShape::RoundedRectangle, 56),
         UiLayoutRole::Ground);
    Role(*Box(*root, "Glow", mid, onCard(0, 280), {660, 660}, Color{c.accent.r, c.accent.g, c.accent.b, 0.18f},
              UiShape::Circle),
         UiLayoutRole::Ground);
    adscreens::DrawPicture(*root, c, mid, onCard(0, 280), 0.72f);
    GameObject* tag = Box(*root, "Tag", mid, onCard(-370, 645), {120, 64}, c.accent, UiShape::RoundedRectangle, 20);
    Label(*tag, "TagText", mid, onCard(-370, 645), {120, 64}, "AD", 40, InkOn(c.accent));
    Label(*root, "Source", mid, onCard(-60, 645), {460, 50}, (s.test ? "Test advert, " : "Advert, ") + s.source,
          30, ink, UiTextAlignment::Left);
    Label(*root, "Title", mid, onCard(0, -140), {900, 120}, c.title, 80, ink);
    Label(*root, "Tagline", mid, onCard(0, -240), {900, 70}, c.tagline, 40, ink);
    Press(*Box(*root, "Action", mid, onCard(0, -390), {600, 140}, c.accent, UiShape::RoundedRectangle, 60, true),
          *panel, "ClickCard", c.action, 56, InkOn(c.accent));
    Label(*root, "Consent", mid, onCard(0, -655), {880, 50},
          s.personalised ? "Personalised advert" : "This advert is not personalised", 30, ink);

    bool rewarded = s.kind == FullScreenAdCard::Kind::Rewarded;
    if (rewarded) {
        GameObject* track = Box(*root, "ProgressBack", mid, onCard(0, -580), {800, 30}, Hex("#00000055"),
                                UiShape::RoundedRectangle, 15);
        GameObject* fill =
            Box(*track, "Progress", mid, onCard(0, -580), {800, 30}, c.accent, UiShape::RoundedRectangle, 15);
        panel->_progress = fill->GetComponent<Image>();
        panel->_progress->fillMethod = UiFillMethod::Horizontal;
        panel->_progress->fillAmount = 0.0f;
        panel->_countdown = Label(*root, "Countdown", mid, onCard(0, -515), {800, 60}, "", 40, ink);
        GameObject* skip = Box(*root, "Close", topRight, {-150, -90}, {230, 90}, Hex("#00000088"),
                               UiShape::RoundedRectangle, 45, true);
        Press(*skip, *panel, "Close", "SKIP", 44, Hex("#ffffff"));
        panel->_closeButton = skip;
        // Press has just made the button's text, and it is taken here as the last child. Adding
        // another child to the button before this line would pick the wrong object.
        panel->_closeLabel = skip->transform().children().back()->gameObject().GetComponent<Text>();
    } else {
        // The way out is there from the start, counting down on itself; a tap before it can close is
        // answered by the button and a line under it.
        GameObject* close = Box(*root, "Close", topRight, {-100, -100}, {120, 120}, Hex("#00000088"),
                                UiShape::Circle, 0, true);
        Press(*close, *panel, "Close", "", 56, Hex("#ffffff"));
        panel->_closeButton = close;
        panel->_closeLabel = Label(*close, "Label", topRight, {-100, -100}, {120, 120}, "", 56, Hex("#ffffff"));
        panel->_hint = Label(*root, "CloseHint", topRight, {-345, -215}, {640, 56}, "", 34, veilInk,
                             UiTextAlignment::Right);
    }
    // Fills in the labels now, so that the screen does not start with empty texts before the first
    // Update.
    panel->Refresh();
    adscreens::KeepAcrossScenes(*root);
    OpenPanel() = panel;
    // Paired with ReleasePause in Finish; a way out that bypassed Finish would leave the game
    // paused.
    Engine::Get().HoldPause(*panel);
    return panel;
}

// The small tolerance absorbs rounding in the summed frame times: ten steps of 0.1 add up to
// 0.9999999999999999, which must still count as one second.
bool AdPanel::CanClose() const {
    return _card.kind == FullScreenAdCard::Kind::Rewarded || _elapsed + 1e-6 >= _card.seconds;
}

void AdPanel::Update() {
    if (_closing) return;
    // The first update only reports the impression and adds no time, so the count starts with the
    // advert already on screen.
    if (!_impressed) {
        _impressed = true;
        if (_hooks.impression) _hooks.impression();
        if (_closing) return;
    } else {
        _elapsed += Time::unscaledDeltaTime();
    }
    bool due = _elapsed + 1e-6 >= _card.seconds;
    if (due && _card.kind == FullScreenAdCard::Kind::Rewarded && !_watched) {
        // Set before the hook and before Refresh, so the label changes to the earned text in this
        // same frame and a later close reports true.
        _watched = true;
        if (_hooks.watched) _hooks.watched();
        if (_closing) return;
    }
    Refresh();
    Animate();
    if (due && _card.autoClose) Finish(true);
}

int AdPanel::SecondsLeft() const {
    // Rounds up, so a 3 second advert shows 3 at the start, 1 at 2.1 seconds and 0 only when it is
    // over. Taking off the same tolerance as CanClose keeps the number and the button in step.
    return static_cast<int>(std::ceil(std::max(0.0, _card.seconds - _elapsed) - 1e-6));
}

void AdPanel::Refresh() {
    int shown = SecondsLeft();
    if (_card.kind == FullScreenAdCard::Kind::Rewarded) {
        if (_progress)
            _progress->SetFill(_card.seconds > 0 ? static_cast<float>(_elapsed / _card.seconds) : 1.0f);
        if (_countdown) _countdown->text = _watched ? "Reward earned!" : "Reward in " + std::to_string(shown);
        if (_closeLabel) _closeLabel->text = _watched ? "CLOSE" : "SKIP";
        return;
    }
    const bool open = CanClose();
    if (_closeLabel) _closeLabel->text = open ? "X" : std::to_string(shown);
    if (_closeButton) {
        if (auto* image = _closeButton->GetComponent<Image>()) image->color = Hex(open ? "#000000dd" : "#00000088");
    }
    if (_hint) _hint->text = hint();
}

std::string AdPanel::hint() const {
    constexpr double kHintSeconds = 1.5;
    // A negative tap time means no early tap yet. With 3 seconds to run and a tap at 1.2, the line
    // says 2 seconds, changes to 1 second at 2.0, and disappears after 2.7.
    if (_earlyTapAt < 0.0 || CanClose() || _elapsed - _earlyTapAt > kHintSeconds) return {};
    int left = std::max(1, SecondsLeft());
    return "You can close this advert in " + std::to_string(left) + (left == 1 ? " second" : " seconds");
}

void AdPanel::Animate() {
    // A short swell of the close button after an early tap, in the panel's own time: the game's tweens
    // stand still under the advert.
    constexpr double kPulseSeconds = 0.3;
    if (!_closeButton || _card.kind == FullScreenAdCard::Kind::Rewarded) return;
    // Half a sine wave: the scale goes from 1 to 1.25 at 0.15 seconds and back to 1 at 0.3.
    // Without a tap the time counts as already past the pulse, which leaves the scale at 1.
    const double since = _earlyTapAt < 0.0 ? kPulseSeconds : _elapsed - _earlyTapAt;
    const float swell = since < kPulseSeconds ? 0.25f * static_cast<float>(std::sin(3.14159265 * since / kPulseSeconds)) : 0.0f;
    _closeButton->transform().SetLocalScale(Vec3(1.0f + swell, 1.0f + swell, 1.0f));
}

void AdPanel::Close() {
    if (_closing) return;
    if (!CanClose()) {
        ++_earlyTaps;
        // Another early tap moves this time forward, which restarts both the pulse and the hint.
        _earlyTapAt = _elapsed;
        Refresh();
        return;
    }
    Finish(true);
}

void AdPanel::ClickCard() {
    if (!_closing && _hooks.clicked) _hooks.clicked();
}

void AdPanel::Dismiss() {
    Finish(false);
}

void AdPanel::Finish(bool notify) {
    if (_closing) return;
    // Set first, so that a hook calling Close or Dismiss again changes nothing. The closed hook
    // comes last, when the pause is released and the slot is free for another advert. It is read
    // after Destroy, so the component has to outlive that call.
    _closing = true;
    Engine::Get().ReleasePause(*this);
    Engine::Get().Destroy(&gameObject());
    if (notify && _hooks.closed) _hooks.closed(_watched);
}

}  // namespace ff
