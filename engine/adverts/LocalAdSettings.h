// How the local advert networks behave, from the service settings (see ServiceSettings.h):
//
//   ads.seconds              1     how long a load takes
//   ads.a.fill, ads.b.fill   1     the share of loads that fill (0: every load fails), drawn from ads.seed
//   ads.seed                 1     seed of the fill draws, apart from the game's own random numbers
//   ads.interstitialSeconds  3     before an interstitial (or app-open advert) can be closed
//   ads.rewardedSeconds      5     to watch a rewarded advert to the end
//   ads.autoClose            headless runs: true  full-screen adverts close themselves when their time is
//                                                 up (a rewarded one as watched), so bots and scripts go on
//   ads.graceSeconds         180   no interstitial in a new install's first seconds of play (LocalAdPacing.h)
//   ads.intervalSeconds      90    nor within this of the last one
#pragma once

#include <cstdint>
#include <string>

#include "engine/adverts/AdPanel.h"
#include "engine/servicesettings/ServiceSettings.h"

namespace ff {

struct LocalAdSettings {
    double loadSeconds = 1.0;
    double fill = 1.0;
    uint64_t seed = 1;
    double interstitialSeconds = 3.0;
    double rewardedSeconds = 5.0;
    bool autoClose = false;

    static LocalAdSettings Defaults() { return {}; }
    // The settings both networks share; `headless` is the default of ads.autoClose.
    static LocalAdSettings From(const ServiceSettings& settings, bool headless);
    // The same for one network ("a" or "b"), with its own fill.
    LocalAdSettings ForNetwork(const ServiceSettings& settings, const char* network) const;
    // A full-screen advert of `kind` shown by `source`, with the next house creative and these timings.
    FullScreenAdCard Card(FullScreenAdCard::Kind kind, std::string source, bool test, bool personalised) const;
};

}  // namespace ff
