/*
 * Holds the current consent, advert and analytics services in one shared set of slots that the
 * accessors read and the Install functions replace. No slot is ever left empty, so the accessors
 * can dereference without a check. InstallLocalServices fills all four from the save folder's
 * settings.
 */
#include "engine/services/PlatformServices.h"

#include "engine/adverts/LocalAdNetworkA.h"
#include "engine/adverts/LocalAdNetworkB.h"
#include "engine/adverts/LocalAdPacing.h"
#include "engine/analytics/LocalAnalytics.h"
#include "engine/consent/LocalConsentService.h"
#include "engine/device/DeviceInfo.h"
#include "engine/servicesettings/ServiceSettings.h"

namespace ff {
namespace {

struct Installed {
    std::unique_ptr<ConsentService> consent = std::make_unique<LocalConsentService>();
    std::unique_ptr<AdNetworkA> networkA = std::make_unique<LocalAdNetworkA>();
    std::unique_ptr<AdNetworkB> networkB = std::make_unique<LocalAdNetworkB>();
    std::unique_ptr<AnalyticsService> analytics = std::make_unique<LocalAnalytics>();
};

// Built on first use, so the defaults exist however early a service is asked for.
Installed& Slots() {
    static Installed installed;
    return installed;
}

// An empty folder gives an empty path instead of "/consent.txt" at the file system root; "saves"
// gives "saves/consent.txt".
std::string InFolder(const std::string& folder, const char* file) {
    return folder.empty() ? std::string() : folder + "/" + file;
}

}  // namespace

ConsentService& Consent() {
    return *Slots().consent;
}
AdNetworkA& NetworkA() {
    return *Slots().networkA;
}
AdNetworkB& NetworkB() {
    return *Slots().networkB;
}
AnalyticsService& Analytics() {
    return *Slots().analytics;
}

// Replacing a service destroys the old one, so a reference obtained from Consent() earlier must
// not be used afterwards. The same holds for the other three.
void InstallConsent(std::unique_ptr<ConsentService> service) {
    Slots().consent = service ? std::move(service) : std::make_unique<LocalConsentService>();
}
void InstallNetworkA(std::unique_ptr<AdNetworkA> service) {
    Slots().networkA = service ? std::move(service) : std::make_unique<LocalAdNetworkA>();
}
void InstallNetworkB(std::unique_ptr<AdNetworkB> service) {
    Slots().networkB = service ? std::move(service) : std::make_unique<LocalAdNetworkB>();
}
void InstallAnalytics(std::unique_ptr<AnalyticsService> service) {
    Slots().analytics = service ? std::move(service) : std::make_unique<LocalAnalytics>();
}

void InstallLocalServices(const std::string& saveFolder, bool headless) {
    ServiceSettings settings;
    // Without a save folder no file is read, and the settings object goes on as constructed.
    if (!saveFolder.empty()) settings.ReadFile(InFolder(saveFolder, ServiceSettingsFile));
    InstallConsent(std::make_unique<LocalConsentService>(
        LocalConsentSettings::From(settings, InFolder(saveFolder, ConsentStatusFile))));
    LocalAdSettings ads = LocalAdSettings::From(settings, headless);
    // One pacing for both networks: the cap counts every interstitial the player sees.
    auto pacing = std::make_shared<LocalAdPacing>(
        AdPacingSettings::From(settings, InFolder(saveFolder, AdvertPacingFile)));
    // Each network gets settings picked by its own key, while the shared pointer keeps the pacing
    // alive as long as either network holds it.
    InstallNetworkA(std::make_unique<LocalAdNetworkA>(ads.ForNetwork(settings, "a"), pacing));
    InstallNetworkB(std::make_unique<LocalAdNetworkB>(ads.ForNetwork(settings, "b"), pacing));
    InstallAnalytics(std::make_unique<LocalAnalytics>(InFolder(saveFolder, AnalyticsEventsFile)));
    // Asked once now, so that a FORTFALL_REACHABILITY the game cannot use is said at start-up, whichever
    // scene the run starts in (only the consent gate asks later).
    (void)InternetReachability();
}

}  // namespace ff
