// The advert manager: the one component that drives both advertising networks for the game. The first
// one created is registered and kept across scene loads (it leaves the object it was placed under);
// later ones remove themselves. Everything it does is written to the debug log except in live mode,
// where only its errors are. Requests carry the consent result (personalised or not).
//
// What it guards against, so that a player is never shown nothing, paid twice or cut off: network B counts as
// available only once its unit has loaded, so a request falls back to network A when B has nothing; a
// rewarded advert pays once, only when watched to the end, and a network B payout clears the pending
// reward; a paid event never reloads (destroys) the advert on screen, the reload waits for its close; one
// full-screen advert at a time, so a double tap shows one; an app-open advert older than TIMEOUT is not
// shown; live mode silences the advert lines, not the game's log or errors.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/adverts/AdNetworkA.h"
#include "engine/adverts/AdNetworkB.h"
#include "engine/core/Component.h"
#include "game/services/Adverts.h"

namespace fortfall {

enum class AdType { TestAds = 0, LiveAds = 1 };
enum class AdPriority { NetworkAFirst = 0, NetworkBFirst = 1 };
enum class AppState { Background = 0, Foreground = 1 };

// A house advert the local networks show, as the scenes write it.
struct AdPromotion {
    std::string title;
    std::string tagline;
    std::string action = "PLAY NOW";
    ff::Color background;
    ff::Color accent;
    std::string picture = "Biome";  // "Biome" or "Cannon"

    template <class V>
    void Fields(V& v) {
        v("title", title);
        v("tagline", tagline);
        v("action", action);
        v("background", background);
        v("accent", accent);
        v("picture", picture);
    }
};

}  // namespace fortfall

FF_ENUM(fortfall::AdType, {"TestAds", 0}, {"LiveAds", 1})
FF_ENUM(fortfall::AdPriority, {"NetworkAFirst", 0}, {"NetworkBFirst", 1})

namespace fortfall {

class MyAdsManager : public ff::Component, public Adverts, public ff::NetworkBListener {
    FF_COMPONENT(MyAdsManager)
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::hours TIMEOUT{4};

    inline static MyAdsManager* instance = nullptr;
    // The pending reward: run once when a rewarded advert pays out.
    inline static std::function<void()> onRewardedVideoCompleteEvent;
    // Device and clock, as the manager reads them; tests put their own in.
    inline static int (*systemMemoryMB)() = nullptr;
    inline static Clock::time_point (*now)() = nullptr;

    AdType adType = AdType::TestAds;
    AdPriority adPriority = AdPriority::NetworkAFirst;
    int bannerPosition = 1;
    std::string twoGbBannerId;
    std::string aboveTwoGbBannerId;
    std::string twoGbInterstitialId;
    std::string aboveTwoGbInterstitialId;
    std::string networkARewardedId;
    std::string networkAAppOpenId;
    std::string networkARectBannerId;
    std::string networkBGameId;
    std::string networkBInterstitialId = "Interstitial_Android";
    std::string networkBRewardedId = "Rewarded_Android";
    std::vector<AdPromotion> promotions;

    std::string networkABannerId;
    std::string networkAInterstitialId;
    // Raised when an interstitial of either network has been closed.
    std::vector<std::function<void()>> onInterstitialAdCloseEvent;

    template <class V>
    void Fields(V& v) {
        v("adType", adType);
        v("adPriority", adPriority);
        v("bannerPosition", bannerPosition);
        v("twoGbBannerId", twoGbBannerId);
        v("aboveTwoGbBannerId", aboveTwoGbBannerId);
        v("twoGbInterstitialId", twoGbInterstitialId);
        v("aboveTwoGbInterstitialId", aboveTwoGbInterstitialId);
        v("networkARewardedId", networkARewardedId);
        v("networkAAppOpenId", networkAAppOpenId);
        v("networkARectBannerId", networkARectBannerId);
        v("networkBGameId", networkBGameId);
        v("networkBInterstitialId", networkBInterstitialId);
        v("networkBRewardedId", networkBRewardedId);
        v("promotions", promotions);
    }
    static void Methods(ff::MethodTable<MyAdsManager>& m) {
        m("LoadAllAds", &MyAdsManager::LoadAllAds);
        m("ShowInterstitialAds", &MyAdsManager::ShowInterstitialAds);
        m("ShowBanner", &MyAdsManager::ShowBanner);
        m("HideBanner", &MyAdsManager::HideBanner);
        m("ChangePriority", &MyAdsManager::ChangePriority);
    }

    // The registered manager; with none, one found in the loaded scene is registered and kept.
    static MyAdsManager* Instance();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The seam the game calls.
    void InitializeAdNetworks() override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitialAds() override;

    void ShowRewardedVideo(std::function<void()> rewardedFuction);
    void ChangePriority();
    void LoadAllAds();
    void SetAdIds();

    void LoadNetworkAInterstitial();
    void LoadNetworkARewarded();
    void LoadAppOpenAd();
    void ShowNetworkAInterstitial();
    void ShowNetworkARewarded();
    void ShowAppOpenAd();
    void DestroyAppOpenAd();
    void OnAppStateChanged(AppState state);

    void CreateBannerView();
    void LoadBanner();
    void DestroyBanner();
    void CreateRectBannerView(int position);
    void LoadRectBanner(int position);
    void ShowRectBanner(int position);
    void HideRectBanner();
    void DestroyRectBanner();

    void LoadNetworkBInterstitial();
    void LoadNetworkBRewarded();
    bool IsNetworkBInterstitialAvailable() const;
    bool IsNetworkBRewardedAvailable() const;
    void ShowNetworkBInterstitial();
    void ShowNetworkBRewarded();
    bool IsNetworkBInterstitialReady(const std::string& id) const;
    bool IsNetworkBRewardedReady(const std::string& id) const;

    // Network B's listener.
    void OnInitializationComplete() override {}
    void OnInitializationFailed(const std::string& message) override { (void)message; }
    void OnNetworkBAdLoaded(const std::string& unit) override;
    void OnNetworkBFailedToLoad(const std::string& unit, ff::NetworkBLoadError error,
                                const std::string& message) override;
    void OnNetworkBShowStart(const std::string& unit) override;
    void OnNetworkBShowClick(const std::string& unit) override { (void)unit; }
    void OnNetworkBShowComplete(const std::string& unit, ff::NetworkBCompletion state) override;
    void OnNetworkBShowFailure(const std::string& unit, ff::NetworkBShowError error,
                               const std::string& message) override;

    ff::AdId interstitialAd() const { return _interstitialAd; }
    ff::AdId rewardedAd() const { return _rewardedAd; }
    ff::AdId appOpenAd() const { return _appOpenAd; }
    ff::BannerId bannerView() const { return _bannerView; }
    ff::BannerId rectBannerView() const { return _rectBannerView; }
    Clock::time_point expireTime() const { return _expireTime; }
    bool fullScreenShowing() const { return _fullScreenShowing; }
    bool quiet() const { return _quiet; }

private:
    void Say(const std::string& line) const;
    void Complain(const std::string& line) const;
    ff::AdRequest Request() const;
    void LoadNetworkA(ff::AdFormat format);
    void OnNetworkALoaded(ff::AdFormat format, ff::AdId ad, std::optional<std::string> error);
    ff::FullScreenAdEvents EventsFor(ff::AdFormat format);
    // What the manager says and counts for a banner's events (`banner` names it in the loaded line).
    ff::BannerEvents BannerEventsFor(ff::BannerId banner);
    ff::AdId& Held(ff::AdFormat format);
    void PayPendingReward();
    void NoteShown(const char* format, const char* network);
    void RaiseInterstitialClosed();
    void HandOverPromotions() const;
    Clock::time_point Now() const;

    ff::BannerId _bannerView;
    ff::BannerId _rectBannerView;
    ff::AdId _interstitialAd;
    ff::AdId _rewardedAd;
    ff::AdId _appOpenAd;
    Clock::time_point _expireTime{};
    std::map<std::string, bool, std::less<>> _networkBLoaded;
    bool _fullScreenShowing = false;
    bool _quiet = false;
};

}  // namespace fortfall
