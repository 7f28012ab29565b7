// What the rest of the game asks of the advert manager: a banner in battle scenes, interstitials between
// levels, hiding the banner. The advert manager registers itself here when a scene holds one; with none
// registered every caller skips its advert and goes on.
#pragma once

namespace fortfall {

class Adverts {
public:
    inline static Adverts* instance = nullptr;

    virtual ~Adverts() = default;
    virtual void InitializeAdNetworks() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitialAds() = 0;
};

}  // namespace fortfall
