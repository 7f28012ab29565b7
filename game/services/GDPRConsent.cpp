/*
 * Takes the player from the consent scene to the next one by one of several routes. Start goes
 * straight on when consent is already obtained, asks the consent service when its status is
 * undetermined or required, and otherwise falls back to the local panel. The service's answers
 * arrive as callbacks, each of which moves one step further: update, load form, show form. The
 * routes meet in GoOn, whose _wentOn latch makes late callbacks harmless.
 */
#include "game/services/GDPRConsent.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/UrlOpener.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/PlatformServices.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameState.h"

namespace fortfall {

bool GDPRConsent::ConsentGiven() {
    ff::ConsentService& service = ff::Consent();
    // Example: with 1 saved from the local panel but a refusal given in the service's form, the
    // result is false, because the saved value is not read once the status is Obtained.
    if (service.Status() == ff::ConsentStatus::Obtained) return service.PersonalisedAdsAllowed();
    return ff::Prefs::GetInt(SaveKeys::Consent, 0) != 0;
}

bool GDPRConsent::IsInternetAvailable() {
    int reachability = ff::InternetReachability();
    // A result other than these two counts as offline.
    return reachability == ff::ReachabilityCarrierData || reachability == ff::ReachabilityLocalNetwork;
}

void GDPRConsent::Start() {
    if (!IsInternetAvailable()) {
        ScheduleLocalConsent();
        return;
    }
    ff::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    ff::ConsentStatus status = ff::Consent().Status();
    if (status == ff::ConsentStatus::Obtained) {
        GoOn();
    } else if (status == ff::ConsentStatus::Undetermined || status == ff::ConsentStatus::Required) {
        // The callback may run after the scene has gone, so it holds a Ref and looks the gate up
        // again instead of keeping `this`.
        ff::Ref<GDPRConsent> self(this);
        ff::Consent().RequestConsentInfoUpdate(parameters, [self](ff::ConsentError error) {
            if (GDPRConsent* gate = self.Get()) gate->OnConsentInfoUpdated(std::move(error));
        });
    } else {
        ScheduleLocalConsent();
    }
}

void GDPRConsent::OnConsentInfoUpdated(ff::ConsentError error) {
    if (_wentOn) return;
    if (error || ff::Consent().Status() == ff::ConsentStatus::Obtained) {
        GoOn();
    } else if (ff::Consent().IsConsentFormAvailable()) {
        LoadConsentForm();
    } else {
        ff::Log::Info("1");
        ScheduleLocalConsent();
    }
}

void GDPRConsent::LoadConsentForm() {
    ff::Ref<GDPRConsent> self(this);
    ff::Consent().LoadConsentForm([self](ff::ConsentFormId form, ff::ConsentError error) {
        if (GDPRConsent* gate = self.Get()) gate->OnLoadConsentForm(form, std::move(error));
    });
}

void GDPRConsent::OnLoadConsentForm(ff::ConsentFormId form, ff::ConsentError error) {
    if (_wentOn) return;
    ff::Log::Info("loaded");
    if (error) {
        ff::Log::Info("A1");
        ScheduleLocalConsent();
        return;
    }
    _consentForm = form;
    ff::ConsentStatus status = ff::Consent().Status();
    if (status == ff::ConsentStatus::Obtained) {
        GoOn();
    } else if (status == ff::ConsentStatus::Required) {
        ff::Ref<GDPRConsent> self(this);
        ff::Consent().ShowConsentForm(_consentForm, [self](ff::ConsentError dismissError) {
            if (GDPRConsent* gate = self.Get()) gate->OnShowForm(std::move(dismissError));
        });
    } else {
        ScheduleLocalConsent();
    }
}

void GDPRConsent::OnShowForm(ff::ConsentError error) {
    if (_wentOn) return;
    if (error) {
        GoOn();
        return;
    }
    ff::Log::Info("3");
    if (ff::Consent().Status() == ff::ConsentStatus::Obtained) {
        GoOn();
        return;
    }
    // Still undecided after the form closed: the local panel is scheduled while the form loads
    // again. Whichever finishes first sets _wentOn, and the other then does nothing.
    ScheduleLocalConsent();
    LoadConsentForm();
}

void GDPRConsent::ScheduleLocalConsent() {
    // The string must match the name registered in Methods.
    Invoke("ShowLocalConsent", 0.1f);
}

void GDPRConsent::ShowLocalConsent() {
    if (_wentOn) return;
    // An earlier acceptance is reused, so a returning player is not shown the panel again.
    if (ff::Prefs::GetInt(SaveKeys::Consent, 0) != 0) {
        Accept();
        return;
    }
    if (localConsent) localConsent->SetActive(true);
}

void GDPRConsent::Accept() {
    ff::Prefs::SetInt(SaveKeys::Consent, 1);
    if (localConsent) localConsent->SetActive(false);
    GoOn();
}

void GDPRConsent::PrivacyPolicy() {
    ff::OpenUrl(privacyUrl);
}

void GDPRConsent::TermsAndConditions() {
    ff::OpenUrl(termsAndConditionsUrl);
}

void GDPRConsent::GoOn() {
    if (_wentOn) return;
    // Set before the load is requested, so a second Accept or a late callback cannot load the
    // scene twice.
    _wentOn = true;
    int next = ff::Engine::Get().BuildIndexOf(SplashScreen);
    if (next < 0) {
        // A wrong name must not leave the player at the gate for ever.
        ff::Log::Error("Consent: no scene is named \"" + SplashScreen + "\"; going on to the home scene");
        next = kHomeScene;
    }
    ff::SceneManager::LoadSceneAsync(next);
}

}  // namespace fortfall
