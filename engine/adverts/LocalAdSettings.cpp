/*
 * Reads the local advert networks' settings in two steps, shared values in From and then each
 * network's own fill in ForNetwork, and Card turns the result into a full-screen advert.
 */
#include "engine/adverts/LocalAdSettings.h"

#include <string>
#include <utility>

#include "engine/adverts/HouseAdverts.h"

namespace ff {

LocalAdSettings LocalAdSettings::From(const ServiceSettings& s, bool headless) {
    LocalAdSettings out = Defaults();
    out.loadSeconds = s.Number("ads.seconds", out.loadSeconds, 0.0, 60.0);
    // The seed travels as a double, which holds every whole number up to the limit of 4294967295
    // exactly; a fraction is cut off.
    out.seed = static_cast<uint64_t>(s.Number("ads.seed", static_cast<double>(out.seed), 0.0, 4294967295.0));
    out.interstitialSeconds = s.Number("ads.interstitialSeconds", out.interstitialSeconds, 0.0, 60.0);
    out.rewardedSeconds = s.Number("ads.rewardedSeconds", out.rewardedSeconds, 0.0, 120.0);
    out.autoClose = s.Bool("ads.autoClose", headless);
    return out;
}

LocalAdSettings LocalAdSettings::ForNetwork(const ServiceSettings& s, const char* network) const {
    LocalAdSettings out = *this;
    // Network "b" reads "ads.b.fill", with this object's own fill as the fallback.
    out.fill = s.Number(std::string("ads.") + network + ".fill", fill, 0.0, 1.0);
    return out;
}

FullScreenAdCard LocalAdSettings::Card(FullScreenAdCard::Kind kind, std::string source, bool test, bool personalised) const {
    FullScreenAdCard card;
    card.kind = kind;
    card.source = std::move(source);
    card.test = test;
    card.personalised = personalised;
    card.creative = NextHouseAdvert();
    // Every kind but Rewarded takes the interstitial time.
    card.seconds = kind == FullScreenAdCard::Kind::Rewarded ? rewardedSeconds : interstitialSeconds;
    card.autoClose = autoClose;
    return card;
}

}  // namespace ff
