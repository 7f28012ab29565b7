// A full-screen advert of the local networks: the creative's card with its call to action, the advert's
// marks (test, personalised or not), and its way out. An interstitial (or app-open advert) can be closed
// once its seconds are up: its close button counts them down, and a tap before then is answered (the
// button pulses and says how long is left); a rewarded advert counts down, can be skipped at any time,
// and is watched once the count reaches zero. Time is unscaled: slow motion does not stretch an advert.
// While it is up the game under it stands still (Engine::HoldPause), as a phone's own advert screen
// takes the app's focus; the panel, kept across scene loads, runs on.
#pragma once

#include <functional>
#include <string>

#include "engine/adverts/HouseAdverts.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ff {

// What a full-screen advert shows and how long it stays.
struct FullScreenAdCard {
    enum class Kind { Interstitial, Rewarded, AppOpen };
    Kind kind = Kind::Interstitial;
    std::string source;  // "network A", shown in small print
    bool test = true;
    bool personalised = false;
    AdCreative creative;
    double seconds = 3.0;
    bool autoClose = false;
};

struct FullScreenAdHooks {
    std::function<void()> impression;  // the first frame it was on screen
    std::function<void()> clicked;
    std::function<void()> watched;  // rewarded: the count reached zero
    std::function<void(bool watchedToEnd)> closed;
};

class AdPanel : public Component {
    FF_COMPONENT(AdPanel)
public:
    static void Methods(MethodTable<AdPanel>& m) {
        m("Close", &AdPanel::Close);
        m("ClickCard", &AdPanel::ClickCard);
    }

    // Opens the advert above every scene; null when there is no scene to draw on or another full-screen
    // advert is open.
    static AdPanel* Open(FullScreenAdCard card, FullScreenAdHooks hooks);

    void Update() override;
    // The player's close (or skip). An interstitial ignores it until it can be closed.
    void Close();
    void ClickCard();
    // Takes the advert away without a word to anyone (its advert was destroyed).
    void Dismiss();

    bool CanClose() const;
    // Taps on the close button before it could close, and what the panel says about the last one.
    int earlyTaps() const { return _earlyTaps; }
    std::string hint() const;
    bool watched() const { return _watched; }
    bool closing() const { return _closing; }
    double elapsed() const { return _elapsed; }
    const FullScreenAdCard& card() const { return _card; }

private:
    int SecondsLeft() const;
    void Refresh();
    void Animate();
    void Finish(bool notify);

    FullScreenAdCard _card;
    FullScreenAdHooks _hooks;
    double _elapsed = 0.0;
    bool _impressed = false;
    bool _watched = false;
    bool _closing = false;
    Ref<GameObject> _closeButton;
    Ref<Text> _closeLabel;
    Ref<Text> _countdown;
    Ref<Image> _progress;
    Ref<Text> _hint;
    int _earlyTaps = 0;
    double _earlyTapAt = -1.0;  // elapsed seconds at the last early tap
};

}  // namespace ff
