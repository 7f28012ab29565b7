// The consent, advertising and analytics services the running game talks to. Until the app installs
// its own, local ones with default settings and no files stand in (tests install fresh ones per test).
#pragma once

#include <memory>
#include <string>

#include "engine/adverts/AdNetworkA.h"
#include "engine/adverts/AdNetworkB.h"
#include "engine/analytics/Analytics.h"
#include "engine/consent/ConsentService.h"

namespace ff {

ConsentService& Consent();
AdNetworkA& NetworkA();
AdNetworkB& NetworkB();
AnalyticsService& Analytics();

// Each takes ownership; null installs a fresh local service with default settings.
void InstallConsent(std::unique_ptr<ConsentService> service);
void InstallNetworkA(std::unique_ptr<AdNetworkA> service);
void InstallNetworkB(std::unique_ptr<AdNetworkB> service);
void InstallAnalytics(std::unique_ptr<AnalyticsService> service);

// The files the local services keep in the save folder.
inline constexpr const char* ServiceSettingsFile = "services.cfg";
inline constexpr const char* ConsentStatusFile = "consent.txt";
inline constexpr const char* AnalyticsEventsFile = "analytics.jsonl";
inline constexpr const char* AdvertPacingFile = "advertpacing.txt";

// Installs the local services of a run: settings from <saveFolder>/services.cfg and the environment, the
// consent status, the advert pacing and the analytics events in the save folder (none when it is empty).
// Headless runs close full-screen adverts by themselves unless ads.autoClose says otherwise.
void InstallLocalServices(const std::string& saveFolder, bool headless);

}  // namespace ff
