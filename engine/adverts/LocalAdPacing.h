// How often the local advert networks may put an interstitial on screen, as real networks cap their own
// frequency: none in a new install's first ads.graceSeconds (180) of play and none within
// ads.intervalSeconds (90) of the last one, counted across both networks. A request that the cap refuses
// is a network with nothing to show. Play time is the app's running time (its unscaled clock, advert
// time included), added up over runs: the play time since the install and that of the last interstitial
// are this service's own saved state, in `advertpacing.txt` beside the save, never game keys. A save
// folder without the file is a new install; a damaged file is one error line and counts as one too.
#pragma once

#include <string>

#include "engine/servicesettings/ServiceSettings.h"

namespace ff {

struct AdPacingSettings {
    double graceSeconds = 180.0;
    double intervalSeconds = 90.0;
    std::string file;  // empty: nothing is kept between runs

    static AdPacingSettings Defaults() { return {}; }
    static AdPacingSettings From(const ServiceSettings& settings, std::string file);
};

class LocalAdPacing {
public:
    explicit LocalAdPacing(AdPacingSettings settings = AdPacingSettings::Defaults());

    // Whether an interstitial may go on screen now; when not, `why` says when one may. Asking writes the
    // play time to the file when it has grown since it was last written.
    bool AllowsInterstitial(std::string* why = nullptr);
    // An interstitial went on screen now.
    void NoteInterstitialShown();

    // Play seconds since the install, and at the last interstitial (negative: none yet).
    double playSeconds() const;
    double lastInterstitialAt() const { return _lastShown; }

private:
    void Load();
    void Save();

    AdPacingSettings _settings;
    double _base = 0.0;      // play seconds of the runs before this one
    double _runStart = 0.0;  // the app's clock when this run's count began
    double _lastShown = -1.0;
    double _saved = -1.0;   // play seconds last written
    bool _writable = true;  // false after a write failed: one line, not one per request
};

}  // namespace ff
