// Network B as it runs on this machine: units load after ads.seconds and fill by ads.b.fill (drawn from
// ads.seed); a unit whose id speaks of a reward ("Rewarded_Android") shows a rewarded advert, any other
// an interstitial. A shown advert is used up: the unit must load again before its next show. Given a
// pacing, it shows interstitials only as often as the pacing allows: a capped show is not ready.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/adverts/AdNetworkB.h"
#include "engine/adverts/AdPanel.h"
#include "engine/adverts/LocalAdPacing.h"
#include "engine/adverts/LocalAdSettings.h"
#include "engine/core/Ref.h"

namespace ff {

class LocalAdNetworkB final : public AdNetworkB {
public:
    explicit LocalAdNetworkB(LocalAdSettings settings = LocalAdSettings::Defaults(),
                             std::shared_ptr<LocalAdPacing> pacing = nullptr);

    void Initialize(std::string_view gameId, bool testMode, NetworkBListener* listener) override;
    void Load(std::string_view unit, bool personalised, NetworkBListener* listener) override;
    void Show(std::string_view unit, NetworkBListener* listener) override;
    void Forget(NetworkBListener* listener) override;

    bool initialized() const { return _initialized; }
    int initializations() const { return _initializations; }
    bool IsLoaded(std::string_view unit) const;
    bool lastLoadPersonalised() const { return _lastPersonalised; }
    AdPanel* panel() const { return _panel.Get(); }
    static bool IsRewardedUnit(std::string_view unit);

private:
    struct Unit {
        bool loading = false;
        bool loaded = false;
        bool personalised = false;
    };
    // A callback for `listener`, dropped if the listener has been forgotten by the time it is due.
    template <class F>
    void Tell(NetworkBListener* listener, double seconds, F&& f);
    bool Fills();

    LocalAdSettings _settings;
    std::shared_ptr<LocalAdPacing> _pacing;
    std::mt19937_64 _random;
    bool _initialized = false;
    bool _testMode = false;
    int _initializations = 0;
    std::map<std::string, Unit, std::less<>> _units;
    // Each listener's current generation: Forget moves it on, so callbacks queued before are dropped.
    std::map<NetworkBListener*, uint64_t> _listeners;
    uint64_t _generation = 0;
    bool _lastPersonalised = false;
    Ref<AdPanel> _panel;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ff
