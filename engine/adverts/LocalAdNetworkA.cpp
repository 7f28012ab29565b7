/*
 * Plays an advert network locally: after a set delay a load succeeds or fails by a random draw,
 * and the advert or banner is then drawn on the game's own screen. Adverts and banners live in two
 * maps under ids from one counter. Work and events are posted to the main loop and look their
 * entry up by id on arrival, so erasing an entry silences what is still queued for it. A
 * full-screen advert goes through Load, SetEvents and Show, and can be shown once; a banner can be
 * hidden and shown again.
 */
#include "engine/adverts/LocalAdNetworkA.h"

#include "engine/adverts/AdScreens.h"
#include "engine/core/MainLoopCallbacks.h"

namespace ff {
namespace {

const char* FormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "app open";
    }
    return "?";
}

bool IsTestUnit(const std::string& unit) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    return unit.rfind("network-a/test/", 0) == 0;
}

AdValue Value(long long micros) {
    return AdValue{micros, "USD"};
}

}  // namespace

LocalAdNetworkA::LocalAdNetworkA(LocalAdSettings settings, std::shared_ptr<LocalAdPacing> pacing)
    : _settings(settings), _pacing(std::move(pacing)), _random(settings.seed) {}

// Only interstitials are paced, and without a pacing object nothing is capped. When the answer is
// yes, `why` carries the reason that Show passes on as its error.
bool LocalAdNetworkA::Capped(AdFormat format, std::string* why) {
    return format == AdFormat::Interstitial && _pacing && !_pacing->AllowsInterstitial(why);
}

template <class F>
void LocalAdNetworkA::Later(double seconds, F&& f) {
    // A delay of zero still goes through the queue, so a caller gets its answer after its own call
    // has returned, not in the middle of it.
    MainLoopCallbacks::Post(_alive, seconds, std::forward<F>(f));
}

bool LocalAdNetworkA::Fills() {
    // A fill of 0 never passes, and 0.25 passes about one draw in four. The generator starts from
    // the seed in the settings, so equal seeds and equal requests repeat the same results.
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < _settings.fill;
}

void LocalAdNetworkA::Initialize(std::function<void()> done) {
    _initialized = true;
    if (done) Later(0.0, std::move(done));
}

void LocalAdNetworkA::Load(AdFormat format, std::string_view unitId, const AdRequest& request,
                           std::function<void(AdId, std::optional<std::string>)> done) {
    ++_loadRequests;
    _lastPersonalised = request.personalised;
    // Copied because the view may no longer be valid when the delayed part runs.
    std::string unit(unitId);
    bool personalised = request.personalised;
    Later(_settings.loadSeconds, [this, format, unit, personalised, done = std::move(done)] {
        // Refused before Fills, so a bad unit uses up no random draw.
        if (unit.empty()) return done({}, "Invalid request: the unit id is empty");
        if (!Fills())
            return done({}, "No fill: no " + std::string(FormatName(format)) + " advert for unit " + unit +
                                " right now");
        uint64_t id = _nextId++;
        // Stored before `done` is called, so the handler can set events or show the advert at
        // once.
        _ads[id] = Ad{format, unit, personalised, false, {}, {}};
        done(AdId{id}, std::nullopt);
    });
}

bool LocalAdNetworkA::CanShowAd(AdId ad) {
    auto it = _ads.find(ad.value);
    // Tells whether this advert is unused and not capped. It does not look for another advert on
    // screen; Show checks that itself.
    return it != _ads.end() && !it->second.shown && !Capped(it->second.format);
}

void LocalAdNetworkA::SetEvents(AdId ad, FullScreenAdEvents events) {
    if (auto it = _ads.find(ad.value); it != _ads.end()) it->second.events = std::move(events);
}

void LocalAdNetworkA::Show(AdId ad, std::function<void(AdReward)> earned) {
    uint64_t id = ad.value;
    // Events are looked up when they are delivered, so a destroyed advert hears nothing more.
    auto deliver = [this, id](auto member, auto... args) {
        Later(0.0, [this, id, member, args...] {
            auto it = _ads.find(id);
            if (it == _ads.end()) return;
            // `member` points to one field of the events, such as `paid`, so this one lambda
            // serves them all; the arguments are copied and wait with it.
            auto& handler = it->second.events.*member;
            if (handler) handler(args...);
        });
    };
    auto it = _ads.find(id);
    if (it == _ads.end()) return;
    Ad& a = it->second;
    if (a.shown)
        return deliver(&FullScreenAdEvents::failedToOpen, std::string("The advert has already been shown"));
    // A capped advert is not marked as shown, so it can be tried again once the pacing allows it.
    if (std::string why; Capped(a.format, &why)) return deliver(&FullScreenAdEvents::failedToOpen, why);
    FullScreenAdCard::Kind kind = a.format == AdFormat::Rewarded  ? FullScreenAdCard::Kind::Rewarded
                                  : a.format == AdFormat::AppOpen ? FullScreenAdCard::Kind::AppOpen
                                                                  : FullScreenAdCard::Kind::Interstitial;
    FullScreenAdCard card = _settings.Card(kind, "network A", IsTestUnit(a.unit), a.personalised);
    long long value = a.format == AdFormat::Rewarded  ? RewardedValue
                      : a.format == AdFormat::AppOpen ? AppOpenValue
                                                      : InterstitialValue;
    FullScreenAdHooks hooks;
    // Both events come from the panel's first update, the impression posted ahead of its payment.
    hooks.impression = [deliver, value] {
        deliver(&FullScreenAdEvents::impression);
        deliver(&FullScreenAdEvents::paid, Value(value));
    };
    hooks.clicked = [deliver] { deliver(&FullScreenAdEvents::clicked); };
    if (earned) {
        // The reward does not go through `deliver`: once earned it is paid out even if the advert
        // is destroyed before the callback runs.
        hooks.watched = [this, earned] { Later(0.0, [earned] { earned(AdReward{10.0, "coins"}); }); };
    }
    hooks.closed = [deliver](bool) { deliver(&FullScreenAdEvents::closed); };
    // Asked before opening, because Open returns null both for this and for a missing scene, and
    // the two need different errors.
    if (FullScreenAdOpen())
        return deliver(&FullScreenAdEvents::failedToOpen, std::string("Another advert is on screen"));
    AdPanel* panel = AdPanel::Open(std::move(card), std::move(hooks));
    if (!panel)
        return deliver(&FullScreenAdEvents::failedToOpen,
                       std::string("There is no screen to show the advert on"));
    // The reference is still good here: Open calls none of the hooks, so nothing has touched the
    // map. Marking and pacing wait until the panel exists, so a failed attempt does not use the
    // advert up.
    a.shown = true;
    a.panel = panel;
    if (_pacing && a.format == AdFormat::Interstitial) _pacing->NoteInterstitialShown();
    deliver(&FullScreenAdEvents::opened);
}

void LocalAdNetworkA::Destroy(AdId ad) {
    auto it = _ads.find(ad.value);
    if (it == _ads.end()) return;
    // Dismiss closes the panel without the closed event, and it must come before the erase, which
    // drops the entry holding the panel.
    if (AdPanel* panel = it->second.panel.Get()) panel->Dismiss();
    _ads.erase(it);
}

std::string LocalAdNetworkA::ResponseInfo(AdId ad) {
    auto it = _ads.find(ad.value);
    if (it == _ads.end()) return "no advert";
    const Ad& a = it->second;
    return std::string("local network A, ") + FormatName(a.format) + " " + std::to_string(ad.value) +
           " of unit " + a.unit + (a.personalised ? ", personalised" : ", not personalised");
}

AdPanel* LocalAdNetworkA::PanelOf(AdId ad) const {
    auto it = _ads.find(ad.value);
    return it == _ads.end() ? nullptr : it->second.panel.Get();
}

BannerId LocalAdNetworkA::CreateBanner(std::string_view unitId, BannerSize size, AdPosition position) {
    // Only records the request; nothing is loaded or drawn until LoadBanner.
    uint64_t id = _nextId++;
    Banner b;
    b.unit = std::string(unitId);
    b.size = size;
    b.position = position;
    _banners[id] = std::move(b);
    return BannerId{id};
}

void LocalAdNetworkA::SetBannerEvents(BannerId banner, BannerEvents events) {
    if (auto it = _banners.find(banner.value); it != _banners.end()) it->second.events = std::move(events);
}

void LocalAdNetworkA::LoadBanner(BannerId banner, const AdRequest& request) {
    ++_loadRequests;
    _lastPersonalised = request.personalised;
    uint64_t id = banner.value;
    bool personalised = request.personalised;
    Later(_settings.loadSeconds, [this, id, personalised] {
        auto it = _banners.find(id);
        if (it == _banners.end()) return;
        Banner& b = it->second;
        // An empty unit fails without a random draw. The handlers are called directly, since this
        // code already runs from the main loop.
        if (b.unit.empty() || !Fills()) {
            std::string why = b.unit.empty() ? "Invalid request: the unit id is empty"
                                             : "No fill: no banner for unit " + b.unit + " right now";
            if (b.events.failedToLoad) b.events.failedToLoad(why);
            return;
        }
        // A later load that fails does not clear this, so a banner that has loaded once can still
        // be shown.
        b.loaded = true;
        b.personalised = personalised;
        if (b.events.loaded) b.events.loaded();
        // The handler may have destroyed or hidden the banner.
        if (auto again = _banners.find(id); again != _banners.end() && !again->second.hidden) Display(id);
    });
}

void LocalAdNetworkA::Display(uint64_t id) {
    // The id must be in the map, as `at` throws otherwise; both callers have just checked it.
    Banner& b = _banners.at(id);
    // The strip is made once and then reused, so hiding, showing or loading again keeps the same
    // card. If it cannot be opened, the impression stays unspent and the next call tries again.
    if (!b.strip) {
        b.strip = AdBannerStrip::Open(b.size, b.position, NextHouseAdvert(), IsTestUnit(b.unit), [this, id] {
            // The click is posted rather than called, so a handler that destroys the banner does
            // not do so while the strip is still handling the tap.
            Later(0.0, [this, id] {
                auto it = _banners.find(id);
                if (it != _banners.end() && it->second.events.clicked) it->second.events.clicked();
            });
        });
        if (!b.strip) return;
    }
    b.strip->gameObject().SetActive(true);
    if (b.impressed) return;
    b.impressed = true;
    Later(0.0, [this, id] {
        auto it = _banners.find(id);
        if (it == _banners.end()) return;
        if (it->second.events.impression) it->second.events.impression();
        // Looked up a second time because the impression handler may have destroyed the banner,
        // which would leave `it` dangling.
        if (auto again = _banners.find(id); again != _banners.end() && again->second.events.paid)
            again->second.events.paid(Value(BannerValue));
    });
}

void LocalAdNetworkA::ShowBanner(BannerId banner) {
    auto it = _banners.find(banner.value);
    if (it == _banners.end()) return;
    // Before the load has finished this only clears the flag, and the load then displays the
    // banner itself.
    it->second.hidden = false;
    if (it->second.loaded) Display(banner.value);
}

void LocalAdNetworkA::HideBanner(BannerId banner) {
    auto it = _banners.find(banner.value);
    if (it == _banners.end()) return;
    // Kept even without a strip, so a banner hidden while loading stays off the screen when the
    // load arrives.
    it->second.hidden = true;
    if (AdBannerStrip* strip = it->second.strip.Get()) strip->gameObject().SetActive(false);
}

void LocalAdNetworkA::DestroyBanner(BannerId banner) {
    auto it = _banners.find(banner.value);
    if (it == _banners.end()) return;
    // The strip is a separate object in the scene, so it has to be destroyed before the entry that
    // leads to it is erased.
    if (AdBannerStrip* strip = it->second.strip.Get()) Engine::Get().Destroy(&strip->gameObject());
    _banners.erase(it);
}

std::string LocalAdNetworkA::BannerResponseInfo(BannerId banner) {
    auto it = _banners.find(banner.value);
    if (it == _banners.end()) return "no banner";
    const Banner& b = it->second;
    return "local network A, banner " + std::to_string(banner.value) + " of unit " + b.unit +
           (b.personalised ? ", personalised" : ", not personalised");
}

AdBannerStrip* LocalAdNetworkA::BannerOnScreen(BannerId banner) const {
    auto it = _banners.find(banner.value);
    if (it == _banners.end()) return nullptr;
    AdBannerStrip* strip = it->second.strip.Get();
    // A hidden banner still has its strip, but inactive, and so gives null here.
    return strip && strip->gameObject().activeSelf() ? strip : nullptr;
}

}  // namespace ff
