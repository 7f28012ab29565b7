// Advertising network B as the game's advert manager uses it: interstitial and rewarded units, each
// loaded and shown by its unit id, with a listener called back on the main loop. A listener that goes
// away says so (Forget), and nothing queued for it reaches it afterwards.
#pragma once

#include <string>
#include <string_view>

namespace ff {

enum class NetworkBLoadError { NOT_INITIALIZED, NO_FILL, INVALID_UNIT };
enum class NetworkBShowError { NOT_INITIALIZED, NOT_READY, ALREADY_SHOWING, NO_SCREEN };
// The values are the ones the game compares: 0 skipped, 1 completed, 2 undetermined.
enum class NetworkBCompletion { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };

std::string_view NetworkBLoadErrorName(NetworkBLoadError error);
std::string_view NetworkBShowErrorName(NetworkBShowError error);

class NetworkBListener {
public:
    virtual ~NetworkBListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(const std::string& message) = 0;
    virtual void OnNetworkBAdLoaded(const std::string& unit) = 0;
    virtual void OnNetworkBFailedToLoad(const std::string& unit, NetworkBLoadError error,
                                        const std::string& message) = 0;
    virtual void OnNetworkBShowStart(const std::string& unit) = 0;
    virtual void OnNetworkBShowClick(const std::string& unit) = 0;
    virtual void OnNetworkBShowComplete(const std::string& unit, NetworkBCompletion state) = 0;
    virtual void OnNetworkBShowFailure(const std::string& unit, NetworkBShowError error,
                                       const std::string& message) = 0;
};

class AdNetworkB {
public:
    virtual ~AdNetworkB() = default;
    // Starting an initialised network again only tells the listener it is ready.
    virtual void Initialize(std::string_view gameId, bool testMode, NetworkBListener* listener) = 0;
    // `personalised` is the consent result the request carries.
    virtual void Load(std::string_view unit, bool personalised, NetworkBListener* listener) = 0;
    virtual void Show(std::string_view unit, NetworkBListener* listener) = 0;
    virtual void Forget(NetworkBListener* listener) = 0;
};

}  // namespace ff
