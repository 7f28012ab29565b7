/*
 * Plays out an advert network's load and show cycle on this machine, reporting each result to a
 * listener through the main loop rather than from inside the call. Initialize has to succeed
 * first; Load then marks a unit loaded after a delay if the fill draw succeeds, and Show spends
 * that advert by opening an AdPanel. Results pass through Tell, which ties them to the listener's
 * current generation so that Forget can cancel those still queued.
 */
#include "engine/adverts/LocalAdNetworkB.h"

#include <cctype>

#include "engine/adverts/AdScreens.h"
#include "engine/core/MainLoopCallbacks.h"

namespace ff {

// With no default case, a compiler can warn when a new enumerator has no name here; a value
// outside the enum ends at UNKNOWN.
std::string_view NetworkBLoadErrorName(NetworkBLoadError error) {
    switch (error) {
        case NetworkBLoadError::NOT_INITIALIZED:
            return "NOT_INITIALIZED";
        case NetworkBLoadError::NO_FILL:
            return "NO_FILL";
        case NetworkBLoadError::INVALID_UNIT:
            return "INVALID_UNIT";
    }
    return "UNKNOWN";
}

std::string_view NetworkBShowErrorName(NetworkBShowError error) {
    switch (error) {
        case NetworkBShowError::NOT_INITIALIZED:
            return "NOT_INITIALIZED";
        case NetworkBShowError::NOT_READY:
            return "NOT_READY";
        case NetworkBShowError::ALREADY_SHOWING:
            return "ALREADY_SHOWING";
        case NetworkBShowError::NO_SCREEN:
            return "NO_SCREEN";
    }
    return "UNKNOWN";
}

// The draws are seeded one above settings.seed (2 for the default seed of 1), so the same seed and
// the same order of loads repeat the same fills.
LocalAdNetworkB::LocalAdNetworkB(LocalAdSettings settings, std::shared_ptr<LocalAdPacing> pacing)
    : _settings(settings), _pacing(std::move(pacing)), _random(settings.seed + 1) {}

// The match is a substring in any letter case, so "Rewarded_Android" and "no-reward" both count.
// The cast to unsigned char is needed because tolower is undefined for negative values.
bool LocalAdNetworkB::IsRewardedUnit(std::string_view unit) {
    std::string lower;
    for (char c : unit) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("reward") != std::string::npos;
}

// A listener keeps the generation it got when first told something. If it had 3, is forgotten and
// later registers again with 5, a callback queued under 3 no longer matches and is dropped, even
// though the pointer is the same. The counter is never reset, so old numbers do not come back.
template <class F>
void LocalAdNetworkB::Tell(NetworkBListener* listener, double seconds, F&& f) {
    if (!listener) return;
    auto [it, added] = _listeners.try_emplace(listener, ++_generation);
    (void)added;
    uint64_t generation = it->second;
    MainLoopCallbacks::Post(_alive, seconds, [this, listener, generation, f = std::forward<F>(f)]() mutable {
        auto found = _listeners.find(listener);
        if (found == _listeners.end() || found->second != generation) return;
        f(*listener);
    });
}

// The draw lies in [0, 1), so a fill of 1 always passes and a fill of 0 never does.
bool LocalAdNetworkB::Fills() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < _settings.fill;
}

void LocalAdNetworkB::Initialize(std::string_view gameId, bool testMode, NetworkBListener* listener) {
    ++_initializations;
    // An empty id fails only before the first success. Later calls report completion whatever they
    // pass, and the test mode of the first success stays.
    if (gameId.empty() && !_initialized) {
        Tell(listener, 0.0, [](NetworkBListener& l) { l.OnInitializationFailed("the game id is empty"); });
        return;
    }
    if (!_initialized) {
        _initialized = true;
        _testMode = testMode;
    }
    Tell(listener, 0.0, [](NetworkBListener& l) { l.OnInitializationComplete(); });
}

bool LocalAdNetworkB::IsLoaded(std::string_view unit) const {
    auto it = _units.find(unit);
    return it != _units.end() && it->second.loaded;
}

void LocalAdNetworkB::Load(std::string_view unitView, bool personalised, NetworkBListener* listener) {
    std::string unit(unitView);
    _lastPersonalised = personalised;
    if (!_initialized) {
        Tell(listener, 0.0, [unit](NetworkBListener& l) {
            l.OnNetworkBFailedToLoad(unit, NetworkBLoadError::NOT_INITIALIZED,
                                     "the network has not been initialised");
        });
        return;
    }
    if (unit.empty()) {
        Tell(listener, 0.0, [unit](NetworkBListener& l) {
            l.OnNetworkBFailedToLoad(unit, NetworkBLoadError::INVALID_UNIT, "the unit id is empty");
        });
        return;
    }
    _units[unit].loading = true;
    // The fill is drawn when the load falls due, not when it is asked for. A failed draw leaves
    // `loaded` alone, so an advert loaded earlier can still be shown.
    Tell(listener, _settings.loadSeconds, [this, unit, personalised](NetworkBListener& l) {
        Unit& u = _units[unit];
        u.loading = false;
        if (!Fills()) {
            l.OnNetworkBFailedToLoad(unit, NetworkBLoadError::NO_FILL, "no advert for this unit right now");
            return;
        }
        // Set before the listener is told, so it can call Show from inside its callback.
        u.loaded = true;
        u.personalised = personalised;
        l.OnNetworkBAdLoaded(unit);
    });
}

void LocalAdNetworkB::Show(std::string_view unitView, NetworkBListener* listener) {
    std::string unit(unitView);
    auto fail = [&](NetworkBShowError error, std::string message) {
        Tell(listener, 0.0,
             [unit, error, message](NetworkBListener& l) { l.OnNetworkBShowFailure(unit, error, message); });
    };
    if (!_initialized)
        return fail(NetworkBShowError::NOT_INITIALIZED, "the network has not been initialised");
    auto it = _units.find(unit);
    if (it == _units.end() || !it->second.loaded)
        return fail(NetworkBShowError::NOT_READY, "the unit has not loaded an advert");
    if (FullScreenAdOpen()) return fail(NetworkBShowError::ALREADY_SHOWING, "another advert is on screen");
    bool rewarded = IsRewardedUnit(unit);
    // A capped interstitial stays loaded, so it can be shown later without another load; rewarded
    // adverts skip the pacing.
    if (std::string why; !rewarded && _pacing && !_pacing->AllowsInterstitial(&why))
        return fail(NetworkBShowError::NOT_READY, why);
    FullScreenAdCard card = _settings.Card(rewarded ? FullScreenAdCard::Kind::Rewarded : FullScreenAdCard::Kind::Interstitial,
                                           "network B", _testMode, it->second.personalised);
    FullScreenAdHooks hooks;
    // The hooks run after Show has returned, so they hold their own copy of the unit id.
    hooks.clicked = [this, listener, unit] {
        Tell(listener, 0.0, [unit](NetworkBListener& l) { l.OnNetworkBShowClick(unit); });
    };
    hooks.closed = [this, listener, unit, rewarded](bool watched) {
        // An interstitial can only be closed once its time is up; a rewarded one counts only to the end.
        NetworkBCompletion state =
            !rewarded || watched ? NetworkBCompletion::COMPLETED : NetworkBCompletion::SKIPPED;
        Tell(listener, 0.0, [unit, state](NetworkBListener& l) { l.OnNetworkBShowComplete(unit, state); });
    };
    AdPanel* panel = AdPanel::Open(std::move(card), std::move(hooks));
    if (!panel) return fail(NetworkBShowError::NO_SCREEN, "there is no screen to show the advert on");
    // The advert is spent and the pacing noted only once a panel exists; a show that failed above
    // costs neither.
    it->second.loaded = false;
    _panel = panel;
    if (_pacing && !rewarded) _pacing->NoteInterstitialShown();
    Tell(listener, 0.0, [unit](NetworkBListener& l) { l.OnNetworkBShowStart(unit); });
}

void LocalAdNetworkB::Forget(NetworkBListener* listener) {
    _listeners.erase(listener);
}

}  // namespace ff
