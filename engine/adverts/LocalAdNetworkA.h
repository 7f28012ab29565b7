// Network A as it runs on this machine: loads finish after ads.seconds and fill or not by ads.a.fill
// (drawn from ads.seed); full-screen adverts are AdPanels and banners AdBannerStrips showing house
// adverts. Paid, impression and click events come from what the player sees. Given a pacing, it shows
// interstitials only as often as the pacing allows: a capped interstitial cannot be shown.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/adverts/AdBannerStrip.h"
#include "engine/adverts/AdNetworkA.h"
#include "engine/adverts/AdPanel.h"
#include "engine/adverts/LocalAdPacing.h"
#include "engine/adverts/LocalAdSettings.h"
#include "engine/core/Ref.h"

namespace ff {

class LocalAdNetworkA final : public AdNetworkA {
public:
    // The values a paid event reports, in millionths of a dollar.
    static constexpr long long InterstitialValue = 2400;
    static constexpr long long RewardedValue = 9600;
    static constexpr long long AppOpenValue = 1200;
    static constexpr long long BannerValue = 300;

    explicit LocalAdNetworkA(LocalAdSettings settings = LocalAdSettings::Defaults(),
                             std::shared_ptr<LocalAdPacing> pacing = nullptr);

    void Initialize(std::function<void()> done) override;
    void Load(AdFormat format, std::string_view unitId, const AdRequest& request,
              std::function<void(AdId, std::optional<std::string>)> done) override;
    bool CanShowAd(AdId ad) override;
    void SetEvents(AdId ad, FullScreenAdEvents events) override;
    void Show(AdId ad, std::function<void(AdReward)> earned = {}) override;
    void Destroy(AdId ad) override;
    std::string ResponseInfo(AdId ad) override;

    BannerId CreateBanner(std::string_view unitId, BannerSize size, AdPosition position) override;
    void SetBannerEvents(BannerId banner, BannerEvents events) override;
    void LoadBanner(BannerId banner, const AdRequest& request) override;
    void ShowBanner(BannerId banner) override;
    void HideBanner(BannerId banner) override;
    void DestroyBanner(BannerId banner) override;
    std::string BannerResponseInfo(BannerId banner) override;

    bool initialized() const { return _initialized; }
    int loadRequests() const { return _loadRequests; }
    // What the last load or banner load asked for.
    bool lastRequestPersonalised() const { return _lastPersonalised; }
    size_t liveAdverts() const { return _ads.size(); }
    // The strip on screen for the banner, or null when it is hidden, not loaded or gone.
    AdBannerStrip* BannerOnScreen(BannerId banner) const;
    AdPanel* PanelOf(AdId ad) const;

private:
    struct Ad {
        AdFormat format;
        std::string unit;
        bool personalised = false;
        bool shown = false;
        FullScreenAdEvents events;
        Ref<AdPanel> panel;
    };
    struct Banner {
        std::string unit;
        BannerSize size;
        AdPosition position;
        BannerEvents events;
        bool loaded = false;
        bool hidden = false;
        bool impressed = false;
        bool personalised = false;
        Ref<AdBannerStrip> strip;
    };

    bool Fills();
    // An interstitial the pacing holds back (with why); other formats are never held back.
    bool Capped(AdFormat format, std::string* why = nullptr);
    void Display(uint64_t banner);
    template <class F>
    void Later(double seconds, F&& f);

    LocalAdSettings _settings;
    std::shared_ptr<LocalAdPacing> _pacing;
    std::mt19937_64 _random;
    bool _initialized = false;
    uint64_t _nextId = 1;
    std::map<uint64_t, Ad> _ads;
    std::map<uint64_t, Banner> _banners;
    int _loadRequests = 0;
    bool _lastPersonalised = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ff
