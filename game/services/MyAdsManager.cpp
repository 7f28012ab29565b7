/*
 * Runs full-screen and banner adverts from two networks on one object that outlives scene loads.
 * The first manager to wake registers itself and starts both networks; two seconds after its Start
 * it picks the unit ids and loads interstitial and rewarded adverts from each. Show calls try the
 * network that adPriority puts first, then the other. Network A answers through callbacks holding
 * a Ref, network B through listener methods here, and both keep _fullScreenShowing in step. A
 * reward waits in a single callback slot until an advert has earned it.
 */
#include "game/services/MyAdsManager.h"

#include "engine/adverts/HouseAdverts.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceInfo.h"
#include "engine/services/PlatformServices.h"
#include "game/services/AdvertStats.h"
#include "game/services/GDPRConsent.h"

namespace fortfall {
namespace {

// The tables in Texts fill these fields by position. All are plain strings, so a changed order
// here still compiles but logs the wrong line; change both together.
struct FormatTexts {
    const char* name;  // for the analytics event
    const char* destroy;
    const char* loading;
    const char* failure;
    const char* unexpected;
    const char* loaded;
    const char* paid;
    const char* impression;
    const char* clicked;
    const char* opened;
    const char* closed;
    const char* failedToOpen;
};

const FormatTexts& Texts(ff::AdFormat format) {
    // Static, because callers keep references and EventsFor keeps a pointer that is used long
    // after this call has returned.
    static const FormatTexts interstitial{
        "interstitial",
        "Destroying interstitial ad.",
        "Loading interstitial ad.",
        "Interstitial ad failed to load an ad with error : ",
        "Unexpected error: Interstitial load event fired with null ad and null error.",
        "Interstitial ad loaded with response : ",
        "Interstitial ad paid ",
        "Interstitial ad recorded an impression.",
        "Interstitial ad was clicked.",
        "Interstitial ad full screen content opened.",
        "Interstitial ad full screen content closed.",
        "Interstitial ad failed to open full screen content with error : "};
    static const FormatTexts rewarded{
        "rewarded",
        "Destroying rewarded ad.",
        "Loading rewarded ad.",
        "Rewarded ad failed to load an ad with error : ",
        "Unexpected error: Rewarded load event fired with null ad and null error.",
        "Rewarded ad loaded with response : ",
        "Rewarded ad paid ",
        "Rewarded ad recorded an impression.",
        "Rewarded ad was clicked.",
        "Rewarded ad full screen content opened.",
        "Rewarded ad full screen content closed.",
        "Rewarded ad failed to open full screen content with error : "};
    static const FormatTexts appOpen{
        "app open",
        "Destroying app open ad.",
        "Loading app open ad.",
        "App open ad failed to load an ad with error : ",
        "Unexpected error: App open ad load event fired with  null ad and null error.",
        "App open ad loaded with response : ",
        "App open ad paid ",
        "App open ad recorded an impression.",
        "App open ad was clicked.",
        "App open ad full screen content opened.",
        "App open ad full screen content closed.",
        "App open ad failed to open full screen content with error : "};
    switch (format) {
        case ff::AdFormat::Interstitial:
            return interstitial;
        case ff::AdFormat::Rewarded:
            return rewarded;
        case ff::AdFormat::AppOpen:
            return appOpen;
    }
    return interstitial;
}

// The amount is printed in micros as it came, not converted to whole currency units. The prefix
// brings its own trailing space.
std::string Paid(const char* prefix, const ff::AdValue& value) {
    return prefix + std::to_string(value.micros) + " " + value.currencyCode + ".";
}

std::string Decimal(double v) {
    std::string s = std::to_string(v);
    // "10.000000" reads as "10"; "2.500000" as "2.5".
    if (s.find('.') != std::string::npos) {
        // For "10.000000" the last character that is not a zero is the point at index 2, so
        // erasing from 3 leaves "10." and the next line drops the point. The test for a point
        // keeps the zeros of a whole number from being stripped. std::to_string gives six
        // decimals, so anything smaller reads as "0".
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

ff::AdPosition PositionOf(int position) {
    // Keeps the cast below within 0 to 6; a scene value such as -1 or 7 puts the banner at the
    // bottom.
    if (position < 0 || position > 6) return ff::AdPosition::Bottom;
    return static_cast<ff::AdPosition>(position);
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------------

MyAdsManager* MyAdsManager::Instance() {
    // Lets a caller reach the manager before its Awake has run. The found object is registered and
    // kept across scenes just as Awake would do it, but the networks are not started here: Awake
    // later sees instance == this, skips both branches and starts them. The result is null when
    // the scene holds no manager.
    if (instance) return instance;
    if (MyAdsManager* found = ff::FindObjectOfType<MyAdsManager>()) {
        instance = found;
        Adverts::instance = found;
        if (found->transform().parent()) found->transform().SetParent(nullptr);
        ff::Engine::Get().DontDestroyOnLoad(found->gameObject());
    }
    return instance;
}

void MyAdsManager::Awake() {
    if (!instance) {
        instance = this;
        Adverts::instance = this;
        // Only a scene's root objects survive a scene load: leave the object the scene put it under.
        if (transform().parent()) transform().SetParent(nullptr);
        ff::Engine::Get().DontDestroyOnLoad(gameObject());
    } else if (instance != this) {
        ff::Destroy(&gameObject());
        // A copy would hand itself to network B as the listener and go: the registered one starts the
        // networks instead (again, which changes nothing once they run).
        instance->InitializeAdNetworks();
        return;
    }
    InitializeAdNetworks();
}

void MyAdsManager::Start() {
    // A duplicate that Awake has marked for removal must not schedule loads of its own. LoadAllAds
    // is named by string, so a rename has to change this text too.
    if (instance == this) Invoke("LoadAllAds", 2.0f);
}

void MyAdsManager::OnDestroy() {
    // A duplicate is destroyed while the registered manager lives on; without this test its end
    // would clear the shared pointers and leave callers with no adverts.
    if (instance != this) return;
    instance = nullptr;
    if (Adverts::instance == this) Adverts::instance = nullptr;
    // Network B was given a plain pointer to this object as its listener, unlike the Ref in
    // network A's callbacks, so it has to be told to drop it.
    ff::NetworkB().Forget(this);
}

void MyAdsManager::HandOverPromotions() const {
    std::vector<ff::AdCreative> creatives;
    for (const AdPromotion& p : promotions) {
        ff::AdCreative c;
        c.title = p.title;
        c.tagline = p.tagline;
        c.action = p.action;
        c.background = p.background;
        c.accent = p.accent;
        // The match is exact: an empty or misspelt picture name, or "cannon" in lower case, gives
        // the biome picture.
        c.picture = p.picture == "Cannon" ? ff::AdPicture::Cannon : ff::AdPicture::Biome;
        creatives.push_back(std::move(c));
    }
    ff::SetHouseAdverts(std::move(creatives));
}

void MyAdsManager::InitializeAdNetworks() {
    // Comes first so that the promotions are in place before either network starts.
    HandOverPromotions();
    ff::Ref<MyAdsManager> self(this);
    ff::NetworkA().Initialize([self] {
        if (MyAdsManager* m = self.Get()) m->Say("Initialized");
    });
    // Network B has one game id for test and live use; the flag passed here, true for TestAds,
    // tells them apart.
    ff::NetworkB().Initialize(networkBGameId, adType == AdType::TestAds, this);
}

void MyAdsManager::LoadAllAds() {
    // Must precede the loads, which read the network A ids it fills in. App open adverts and
    // banners are not loaded here; they have their own calls.
    SetAdIds();
    LoadNetworkAInterstitial();
    LoadNetworkARewarded();
    LoadNetworkBInterstitial();
    LoadNetworkBRewarded();
}

void MyAdsManager::SetAdIds() {
    if (adType == AdType::LiveAds) {
        // The systemMemoryMB hook, when set, replaces the device's own figure. The test below is
        // strict: 2048 takes the twoGb ids and 2049 the aboveTwoGb ones. Only the interstitial and
        // banner ids depend on memory; in live mode the other ids keep the values they already
        // have.
        int memory = systemMemoryMB ? systemMemoryMB() : ff::SystemMemoryMB();
        if (memory > 2048) {
            networkAInterstitialId = aboveTwoGbInterstitialId;
            networkABannerId = aboveTwoGbBannerId;
        } else {
            networkAInterstitialId = twoGbInterstitialId;
            networkABannerId = twoGbBannerId;
        }
        // Live units, live log: from here on the debug log is off for the rest of the run (error lines
        // still reach stderr, as they are the player's and the developer's one clear line).
        _quiet = true;
        ff::Log::SetEnabled(false);
        return;
    }
    networkAInterstitialId = std::string(ff::AdNetworkA::TestInterstitialUnit);
    networkABannerId = std::string(ff::AdNetworkA::TestBannerUnit);
    networkARectBannerId = std::string(ff::AdNetworkA::TestBannerUnit);
    networkARewardedId = std::string(ff::AdNetworkA::TestRewardedUnit);
    networkAAppOpenId = std::string(ff::AdNetworkA::TestAppOpenUnit);
    // Undoes only this manager's own silence; it does not switch ff::Log back on.
    _quiet = false;
}

void MyAdsManager::ChangePriority() {
    adPriority =
        adPriority == AdPriority::NetworkAFirst ? AdPriority::NetworkBFirst : AdPriority::NetworkAFirst;
}

// ---- helpers --------------------------------------------------------------------------------------

void MyAdsManager::Say(const std::string& line) const {
    if (!_quiet) ff::Log::Info(line);
}

void MyAdsManager::Complain(const std::string& line) const {
    // Not subject to _quiet, so these lines are passed on in live mode as well.
    ff::Log::Error(line);
}

ff::AdRequest MyAdsManager::Request() const {
    ff::AdRequest request;
    // Read anew for each request, so a changed consent choice takes effect with the next load.
    // Network B's loads take the same flag from here.
    request.personalised = GDPRConsent::ConsentGiven();
    return request;
}

MyAdsManager::Clock::time_point MyAdsManager::Now() const {
    // The `now` hook, when set, replaces the clock for setting and testing the app open expiry
    // alike, so the two times stay comparable.
    return now ? now() : Clock::now();
}

// Returns the slot itself, not a copy, so that callers can empty or replace the held advert
// through it.
ff::AdId& MyAdsManager::Held(ff::AdFormat format) {
    switch (format) {
        case ff::AdFormat::Interstitial:
            return _interstitialAd;
        case ff::AdFormat::Rewarded:
            return _rewardedAd;
        case ff::AdFormat::AppOpen:
            return _appOpenAd;
    }
    return _interstitialAd;
}

void MyAdsManager::PayPendingReward() {
    if (!onRewardedVideoCompleteEvent) return;
    // The slot is emptied before the call. A second completion event then finds nothing to pay,
    // and a reward that asks for another rewarded advert can store its own callback without having
    // it wiped afterwards. The explicit null is needed because a moved-from std::function is not
    // guaranteed to be empty.
    auto reward = std::move(onRewardedVideoCompleteEvent);
    onRewardedVideoCompleteEvent = nullptr;
    ++AdvertStats::rewarded;
    reward();
}

void MyAdsManager::NoteShown(const char* format, const char* network) {
    ++AdvertStats::shown;
    AdvertStats::shownAt.push_back(ff::Time::unscaledTime());
    ff::Analytics().LogEvent("advert_shown",
                             {{"format", std::string(format)}, {"network", std::string(network)}});
}

void MyAdsManager::RaiseInterstitialClosed() {
    // Loops over a copy, so a subscriber may add or remove subscribers during its call without
    // upsetting the iteration.
    auto subscribers = onInterstitialAdCloseEvent;
    for (auto& s : subscribers) {
        if (s) s();
    }
}

// ---- interstitials and rewarded adverts -----------------------------------------------------------

void MyAdsManager::ShowInterstitialAds() {
    if (_fullScreenShowing) {
        // A second tap of RESTART or PLAY while the first one's advert is up.
        Say("An advert is already on screen.");
        return;
    }
    if (adPriority == AdPriority::NetworkAFirst) {
        Say("1");
        // Holding an id is not enough; the network must also agree that the advert can be shown
        // now.
        if (_interstitialAd && ff::NetworkA().CanShowAd(_interstitialAd)) {
            Say("1.1");
            ShowNetworkAInterstitial();
        } else {
            Say("1.2");
            // Shows network B's advert if one is loaded; if not, this call only starts a load and
            // the player sees no advert this time. Network A is reloaded either way, ready for a
            // later call.
            ShowNetworkBInterstitial();
            LoadNetworkAInterstitial();
        }
        return;
    }
    Say("2");
    if (IsNetworkBInterstitialAvailable()) {
        Say("2.1");
        ShowNetworkBInterstitial();
    } else {
        Say("2.2");
        // The mirror of the branch above: network A shows or starts its own load, and network B is
        // loaded for later.
        ShowNetworkAInterstitial();
        LoadNetworkBInterstitial();
    }
}

void MyAdsManager::ShowRewardedVideo(std::function<void()> rewardedFuction) {
    Say(adPriority == AdPriority::NetworkAFirst ? "NetworkAFirst" : "NetworkBFirst");
    // There is one slot, so a reward that is still unpaid is replaced by the new one. It is stored
    // before any advert is shown because the completion handlers take it from here.
    onRewardedVideoCompleteEvent = std::move(rewardedFuction);
    // The advert on screen, when it is a rewarded one, pays the reward just set.
    if (_fullScreenShowing) return;
    if (adPriority == AdPriority::NetworkAFirst) {
        if (_rewardedAd && ff::NetworkA().CanShowAd(_rewardedAd)) {
            ShowNetworkARewarded();
        } else {
            ShowNetworkBRewarded();
            LoadNetworkARewarded();
            Complain("Rewarded ad is not ready yet.");
        }
        return;
    }
    // The slot is already filled, so whichever network ends up showing pays the same reward
    // through PayPendingReward.
    if (IsNetworkBRewardedAvailable()) {
        ShowNetworkBRewarded();
    } else {
        ShowNetworkARewarded();
        LoadNetworkBRewarded();
    }
}

void MyAdsManager::LoadNetworkAInterstitial() {
    LoadNetworkA(ff::AdFormat::Interstitial);
}
void MyAdsManager::LoadNetworkARewarded() {
    LoadNetworkA(ff::AdFormat::Rewarded);
}
void MyAdsManager::LoadAppOpenAd() {
    LoadNetworkA(ff::AdFormat::AppOpen);
}

void MyAdsManager::LoadNetworkA(ff::AdFormat format) {
    const FormatTexts& t = Texts(format);
    ff::AdId& held = Held(format);
    // The old advert is released and its slot emptied before the request goes out. If the load
    // then fails, the slot stays empty and the show methods cannot use a destroyed id.
    if (held) {
        Say(t.destroy);
        ff::NetworkA().Destroy(held);
        held = {};
    }
    Say(t.loading);
    // A format other than the first two takes the app open unit.
    const std::string& unit = format == ff::AdFormat::Interstitial ? networkAInterstitialId
                              : format == ff::AdFormat::Rewarded   ? networkARewardedId
                                                                   : networkAAppOpenId;
    // The answer may come after this manager is gone. The Ref shows that, and the advert that
    // arrived is then destroyed because no slot is left to own it.
    ff::Ref<MyAdsManager> self(this);
    ff::NetworkA().Load(format, unit, Request(),
                        [self, format](ff::AdId ad, std::optional<std::string> error) {
                            if (MyAdsManager* m = self.Get()) {
                                m->OnNetworkALoaded(format, ad, std::move(error));
                            } else if (ad) {
                                ff::NetworkA().Destroy(ad);  // nobody left to show it
                            }
                        });
}

void MyAdsManager::OnNetworkALoaded(ff::AdFormat format, ff::AdId ad, std::optional<std::string> error) {
    const FormatTexts& t = Texts(format);
    // A failed load is counted and not retried here, which avoids a tight loop of requests while
    // offline; the next show call that finds no advert asks again.
    if (error) {
        Complain(t.failure + *error);
        ++AdvertStats::failed;
        return;
    }
    if (!ad) {
        Complain(t.unexpected);
        return;
    }
    Say(t.loaded + ff::NetworkA().ResponseInfo(ad));
    ff::AdId& held = Held(format);
    // Two loads in flight: the later advert wins and the earlier one is released, not leaked.
    if (held && held != ad) ff::NetworkA().Destroy(held);
    held = ad;
    // Handlers belong to one advert id, so each newly loaded advert needs its own set.
    ff::NetworkA().SetEvents(ad, EventsFor(format));
    // Only app open adverts carry an expiry time; it runs from the moment of loading, not from the
    // request.
    if (format == ff::AdFormat::AppOpen) _expireTime = Now() + TIMEOUT;
}

ff::FullScreenAdEvents MyAdsManager::EventsFor(ff::AdFormat format) {
    ff::Ref<MyAdsManager> self(this);
    const FormatTexts* t = &Texts(format);
    // Wraps a handler so that it runs only while the manager still exists. The handler gets the
    // manager as its first argument, followed by whatever the event passes, so each body below
    // must accept exactly those.
    auto with = [self](auto body) {
        return [self, body](auto&&... args) {
            if (MyAdsManager* m = self.Get()) body(*m, args...);
        };
    };
    ff::FullScreenAdEvents e;
    // A paid event comes while the advert is still on screen: it only reports, so the advert is not
    // destroyed under the player (the reload follows its close).
    e.paid = with([t](MyAdsManager& m, ff::AdValue v) { m.Say(Paid(t->paid, v)); });
    e.impression = with([t](MyAdsManager& m) { m.Say(t->impression); });
    e.clicked = with([t](MyAdsManager& m) { m.Say(t->clicked); });
    e.opened = with([t](MyAdsManager& m) {
        m.Say(t->opened);
        m.NoteShown(t->name, "A");
    });
    e.closed = with([t, format](MyAdsManager& m) {
        m.Say(t->closed);
        // Cleared before the subscribers run, so that one of them asking for an advert is not
        // turned away by ShowInterstitialAds. The reload comes last, as it destroys the advert
        // that has just closed.
        m._fullScreenShowing = false;
        if (format == ff::AdFormat::Interstitial) m.RaiseInterstitialClosed();
        m.LoadNetworkA(format);
    });
    e.failedToOpen = with([t, format](MyAdsManager& m, std::string error) {
        m.Complain(t->failedToOpen + error);
        m._fullScreenShowing = false;
        ++AdvertStats::failed;
        // An app open advert that fails to open is not requested again from here; interstitial and
        // rewarded ones are.
        if (format != ff::AdFormat::AppOpen) m.LoadNetworkA(format);
    });
    return e;
}

void MyAdsManager::ShowNetworkAInterstitial() {
    if (_interstitialAd && ff::NetworkA().CanShowAd(_interstitialAd)) {
        Say("Showing interstitial ad.");
        // Set before Show, so that a failure reported during that call clears the flag and is not
        // overwritten by a late true.
        _fullScreenShowing = true;
        ff::NetworkA().Show(_interstitialAd);
        return;
    }
    // Nothing is shown later on behalf of this call; the load only prepares for the next one.
    LoadNetworkAInterstitial();
    Complain("Interstitial ad is not ready yet.");
}

void MyAdsManager::ShowNetworkARewarded() {
    if (_rewardedAd && ff::NetworkA().CanShowAd(_rewardedAd)) {
        Say("Showing rewarded ad.");
        _fullScreenShowing = true;
        ff::Ref<MyAdsManager> self(this);
        // The reward is paid here, once the advert has been watched to the end; a close or a paid event
        // before that pays nothing.
        ff::NetworkA().Show(_rewardedAd, [self](ff::AdReward reward) {
            MyAdsManager* m = self.Get();
            if (!m) return;
            m->Say("Rewarded ad granted a reward: " + Decimal(reward.amount) + " " + reward.type);
            m->PayPendingReward();
        });
        return;
    }
    LoadNetworkARewarded();
    Complain("Rewarded ad is not ready yet.");
}

void MyAdsManager::ShowAppOpenAd() {
    if (_appOpenAd && ff::NetworkA().CanShowAd(_appOpenAd)) {
        // An advert exactly at its expiry time already counts as too old. LoadAppOpenAd destroys
        // it and requests a replacement, which is not shown until a later call.
        if (Now() >= _expireTime) {
            Say("App open ad expired; loading a fresh one.");
            LoadAppOpenAd();
            return;
        }
        // Keeps an app open advert from covering another full-screen one, for example when the
        // player returns to the game while an interstitial is up.
        if (_fullScreenShowing) return;
        Say("Showing app open ad.");
        _fullScreenShowing = true;
        ff::NetworkA().Show(_appOpenAd);
        return;
    }
    Complain("App open ad is not ready yet.");
}

void MyAdsManager::DestroyAppOpenAd() {
    if (!_appOpenAd) return;
    Say("Destroying app open ad.");
    ff::NetworkA().Destroy(_appOpenAd);
    // Emptying the id makes a second call return at the top instead of destroying the same advert
    // twice.
    _appOpenAd = {};
}

void MyAdsManager::OnAppStateChanged(AppState state) {
    Say(std::string("App State changed to : ") +
        (state == AppState::Foreground ? "Foreground" : "Background"));
    if (state == AppState::Foreground) ShowAppOpenAd();
}

// ---- banners --------------------------------------------------------------------------------------

ff::BannerEvents MyAdsManager::BannerEventsFor(ff::BannerId banner) {
    ff::Ref<MyAdsManager> self(this);
    // Same guard as in EventsFor: an event that arrives after the manager has gone is dropped.
    auto with = [self](auto body) {
        return [self, body](auto&&... args) {
            if (MyAdsManager* m = self.Get()) body(*m, args...);
        };
    };
    ff::BannerEvents e;
    e.failedToLoad = with([](MyAdsManager& m, std::string error) {
        m.Complain("Banner view failed to load an ad with error : " + error);
        ++AdvertStats::failed;
    });
    e.paid = with([](MyAdsManager& m, ff::AdValue v) { m.Say(Paid("Banner view paid ", v)); });
    e.impression = with([](MyAdsManager& m) { m.Say("Banner view recorded an impression."); });
    e.clicked = with([](MyAdsManager& m) { m.Say("Banner view was clicked."); });
    e.opened = with([](MyAdsManager& m) { m.Say("Banner view full screen content opened."); });
    e.closed = with([](MyAdsManager& m) { m.Say("Banner view full screen content closed."); });
    e.loaded = with([banner](MyAdsManager& m) {
        m.Say("Banner view loaded an ad with response : " + ff::NetworkA().BannerResponseInfo(banner));
        ++AdvertStats::banners;
    });
    return e;
}

void MyAdsManager::CreateBannerView() {
    Say("Creating banner view.");
    // At most one view of this kind is held; overwriting the id without destroying the old view
    // would leave it with no owner.
    if (_bannerView) DestroyBanner();
    _bannerView =
        ff::NetworkA().CreateBanner(networkABannerId, ff::BannerSize::Banner, PositionOf(bannerPosition));
    // The view has to exist first, because its id is both the target here and part of the
    // handlers.
    ff::NetworkA().SetBannerEvents(_bannerView, BannerEventsFor(_bannerView));
    Say("Banner view created.");
}

void MyAdsManager::LoadBanner() {
    if (!_bannerView) CreateBannerView();
    Say("Loading banner ad.");
    ff::NetworkA().LoadBanner(_bannerView, Request());
}

void MyAdsManager::ShowBanner() {
    // The first call creates the view and requests its advert; later calls show that same view
    // without a new request.
    if (!_bannerView) {
        LoadBanner();
        return;
    }
    Say("Showing banner view.");
    ff::NetworkA().ShowBanner(_bannerView);
}

void MyAdsManager::HideBanner() {
    // The view is kept when hidden, so ShowBanner can bring it back. With no view there is nothing
    // to hide, and callers need not check.
    if (!_bannerView) return;
    Say("Hiding banner view.");
    ff::NetworkA().HideBanner(_bannerView);
}

void MyAdsManager::DestroyBanner() {
    if (!_bannerView) return;
    Say("Destroying banner view.");
    ff::NetworkA().DestroyBanner(_bannerView);
    // With the id emptied, the next ShowBanner starts again with a new view.
    _bannerView = {};
}

void MyAdsManager::CreateRectBannerView(int position) {
    Say("Creating rect banner view.");
    if (_rectBannerView) DestroyRectBanner();
    _rectBannerView = ff::NetworkA().CreateBanner(networkARectBannerId, ff::BannerSize::MediumRectangle,
                                                  PositionOf(position));
    ff::NetworkA().SetBannerEvents(_rectBannerView, BannerEventsFor(_rectBannerView));
    Say("rect Banner view created.");
}

void MyAdsManager::LoadRectBanner(int position) {
    // The position matters only when the view is created. To move an existing one, call
    // DestroyRectBanner first; otherwise a different value passed here or to ShowRectBanner is
    // ignored.
    if (!_rectBannerView) CreateRectBannerView(position);
    Say("Loading rect banner ad.");
    ff::NetworkA().LoadBanner(_rectBannerView, Request());
}

void MyAdsManager::ShowRectBanner(int position) {
    if (!_rectBannerView) {
        LoadRectBanner(position);
        return;
    }
    Say("Showing rect banner view.");
    ff::NetworkA().ShowBanner(_rectBannerView);
}

void MyAdsManager::HideRectBanner() {
    if (!_rectBannerView) return;
    Say("Hiding rect banner view.");
    ff::NetworkA().HideBanner(_rectBannerView);
}

void MyAdsManager::DestroyRectBanner() {
    if (!_rectBannerView) return;
    Say("Destroying rect banner view.");
    ff::NetworkA().DestroyBanner(_rectBannerView);
    _rectBannerView = {};
}

// ---- network B ------------------------------------------------------------------------------------

void MyAdsManager::LoadNetworkBInterstitial() {
    // The result comes back through the OnNetworkB methods of this object, where the unit id tells
    // the adverts apart.
    ff::NetworkB().Load(networkBInterstitialId, Request().personalised, this);
}

void MyAdsManager::LoadNetworkBRewarded() {
    ff::NetworkB().Load(networkBRewardedId, Request().personalised, this);
}

bool MyAdsManager::IsNetworkBInterstitialAvailable() const {
    return IsNetworkBInterstitialReady(networkBInterstitialId);
}

bool MyAdsManager::IsNetworkBRewardedAvailable() const {
    return IsNetworkBRewardedReady(networkBRewardedId);
}

bool MyAdsManager::IsNetworkBInterstitialReady(const std::string& id) const {
    // Uses find, since operator[] would insert an entry and cannot be called in a const method.
    auto it = _networkBLoaded.find(id);
    // True only for the configured interstitial unit with a recorded load. An empty id, another
    // unit's id, or a unit that has not reported yet all give false.
    return !id.empty() && id == networkBInterstitialId && it != _networkBLoaded.end() && it->second;
}

bool MyAdsManager::IsNetworkBRewardedReady(const std::string& id) const {
    auto it = _networkBLoaded.find(id);
    return !id.empty() && id == networkBRewardedId && it != _networkBLoaded.end() && it->second;
}

void MyAdsManager::ShowNetworkBInterstitial() {
    // With no advert loaded this only requests one and leaves the flag alone, so the game is not
    // held up by an advert that never opened.
    if (!IsNetworkBInterstitialAvailable()) {
        LoadNetworkBInterstitial();
        return;
    }
    _fullScreenShowing = true;
    ff::NetworkB().Show(networkBInterstitialId, this);
}

void MyAdsManager::ShowNetworkBRewarded() {
    if (!IsNetworkBRewardedAvailable()) {
        LoadNetworkBRewarded();
        return;
    }
    // The reward callback stays in its slot during the show; OnNetworkBShowComplete pays it.
    _fullScreenShowing = true;
    ff::NetworkB().Show(networkBRewardedId, this);
}

void MyAdsManager::OnNetworkBAdLoaded(const std::string& unit) {
    Say("Ad Loaded: " + unit);
    _networkBLoaded[unit] = true;
}

void MyAdsManager::OnNetworkBFailedToLoad(const std::string& unit, ff::NetworkBLoadError error,
                                          const std::string& message) {
    Say("Error loading Ad Unit " + unit + ": " + std::string(ff::NetworkBLoadErrorName(error)) + " - " +
        message);
    // No retry here: the next show call finds the unit unavailable and requests it again.
    _networkBLoaded[unit] = false;
    ++AdvertStats::failed;
}

void MyAdsManager::OnNetworkBShowStart(const std::string& unit) {
    // A loaded advert is used up once it starts, so the unit counts as unavailable until the next
    // load reports in.
    _networkBLoaded[unit] = false;
    // A unit that is not the rewarded one is reported as an interstitial.
    NoteShown(unit == networkBRewardedId ? "rewarded" : "interstitial", "B");
}

void MyAdsManager::OnNetworkBShowFailure(const std::string& unit, ff::NetworkBShowError error,
                                         const std::string& message) {
    Say("Error showing Ad Unit " + unit + ": " + std::string(ff::NetworkBShowErrorName(error)) + " - " +
        message);
    // A failed show must release the flag, or later interstitial calls would be turned away as if
    // an advert were still up.
    _fullScreenShowing = false;
    _networkBLoaded[unit] = false;
    ++AdvertStats::failed;
    // Both units are requested again, whichever of them failed.
    LoadNetworkBInterstitial();
    LoadNetworkBRewarded();
}

void MyAdsManager::OnNetworkBShowComplete(const std::string& unit, ff::NetworkBCompletion state) {
    _fullScreenShowing = false;
    bool completed = state == ff::NetworkBCompletion::COMPLETED;
    // The reward depends on the COMPLETED state, so an advert that ended in another state pays
    // nothing. Paying comes before the reload.
    if (unit == networkBRewardedId && completed) {
        Say("Network B rewarded ad completed.");
        PayPendingReward();
        LoadNetworkBRewarded();
    }
    if (unit == networkBInterstitialId && completed) {
        Say("Network B interstitial ad completed.");
        RaiseInterstitialClosed();
        LoadNetworkBInterstitial();
    }
}

}  // namespace fortfall
