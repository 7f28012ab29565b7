// Advertising network A as the game's advert manager uses it: banners (standard and medium rectangle)
// and full-screen interstitial, rewarded and app-open adverts. Loads, shows and every event arrive
// later on the main loop. Adverts and banners are known by ids that are never reused, so a stale id is
// simply unknown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ff {

enum class AdFormat { Interstitial, Rewarded, AppOpen };

struct AdId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(AdId, AdId) = default;
};
struct BannerId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(BannerId, BannerId) = default;
};

// What every request carries: the consent result. Otherwise requests are empty.
struct AdRequest {
    bool personalised = false;
};

// A paid event: the value in millionths of the currency.
struct AdValue {
    long long micros = 0;
    std::string currencyCode;
};

struct AdReward {
    double amount = 0.0;
    std::string type;
};

// Screen positions, numbered as the scenes write them.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
enum class BannerSize { Banner, MediumRectangle };  // standard strip; 300 x 250

struct FullScreenAdEvents {
    std::function<void(AdValue)> paid;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(std::string error)> failedToOpen;
};

struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(std::string error)> failedToLoad;
    std::function<void(AdValue)> paid;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
};

class AdNetworkA {
public:
    // The network's published test units: they always serve test adverts.
    static constexpr std::string_view TestBannerUnit = "network-a/test/banner";
    static constexpr std::string_view TestInterstitialUnit = "network-a/test/interstitial";
    static constexpr std::string_view TestRewardedUnit = "network-a/test/rewarded";
    static constexpr std::string_view TestAppOpenUnit = "network-a/test/app-open";

    virtual ~AdNetworkA() = default;

    // `done` runs once per call; starting an initialised network again changes nothing.
    virtual void Initialize(std::function<void()> done) = 0;

    // `done` gets the advert, or no advert and an error.
    virtual void Load(AdFormat format, std::string_view unitId, const AdRequest& request,
                      std::function<void(AdId ad, std::optional<std::string> error)> done) = 0;
    virtual bool CanShowAd(AdId ad) = 0;
    virtual void SetEvents(AdId ad, FullScreenAdEvents events) = 0;
    // Rewarded adverts call `earned` once they have been watched to the end.
    virtual void Show(AdId ad, std::function<void(AdReward)> earned = {}) = 0;
    // Releases the advert; one still on screen closes without further events.
    virtual void Destroy(AdId ad) = 0;
    virtual std::string ResponseInfo(AdId ad) = 0;

    // A banner is displayed as soon as it has loaded, unless hidden.
    virtual BannerId CreateBanner(std::string_view unitId, BannerSize size, AdPosition position) = 0;
    virtual void SetBannerEvents(BannerId banner, BannerEvents events) = 0;
    virtual void LoadBanner(BannerId banner, const AdRequest& request) = 0;
    virtual void ShowBanner(BannerId banner) = 0;
    virtual void HideBanner(BannerId banner) = 0;
    virtual void DestroyBanner(BannerId banner) = 0;
    virtual std::string BannerResponseInfo(BannerId banner) = 0;
};

}  // namespace ff
