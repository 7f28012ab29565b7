/*
 * Sets analytics collection from the player's consent: Awake asks for a dependency check and
 * OnDependencies receives the answer, where missing dependencies are logged but do not stop the
 * consent step.
 */
#include "game/services/AnalyticsStartup.h"

#include "engine/core/Log.h"
#include "engine/services/PlatformServices.h"
#include "game/services/GDPRConsent.h"

namespace fortfall {

void AnalyticsStartup::Awake() {
    ff::Ref<AnalyticsStartup> self(this);
    ff::Analytics().CheckDependencies([self](std::vector<std::string> missing) {
        if (AnalyticsStartup* startup = self.Get()) startup->OnDependencies(missing);
    });
}

void AnalyticsStartup::OnDependencies(const std::vector<std::string>& missing) {
    if (!missing.empty()) {
        std::string list;
        for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
        ff::Log::Error("Analytics: could not resolve all dependencies (missing " + list + ")");
    }
    bool consent = GDPRConsent::ConsentGiven();
    // Logs only when the setting is about to change, so scenes that find it already right stay
    // silent.
    if (consent != ff::Analytics().CollectionEnabled()) {
        ff::Log::Info(consent ? "Analytics: collection on" : "Analytics: collection off (no consent)");
    }
    ff::Analytics().SetCollectionEnabled(consent);
}

}  // namespace fortfall
