// The consent gate of the consent scene: asks for the player's advertising consent through the consent
// service's own form when the service wants one, else through the scene's local panel, then loads the
// scene named by SplashScreen (once). Callbacks that arrive after the gate has gone on, or after the
// scene was left, reach nothing. ConsentGiven() is the result the adverts and analytics follow.
#pragma once

#include <optional>
#include <string>

#include "engine/consent/ConsentService.h"
#include "engine/core/Component.h"

namespace fortfall {

class GDPRConsent : public ff::Component {
    FF_COMPONENT(GDPRConsent)
public:
    ff::Ref<ff::GameObject> localConsent;
    std::string privacyUrl;
    std::string termsAndConditionsUrl;
    std::string SplashScreen = "SplashScreen";

    template <class V>
    void Fields(V& v) {
        v("localConsent", localConsent);
        v("privacyUrl", privacyUrl);
        v("termsAndConditionsUrl", termsAndConditionsUrl);
        v("SplashScreen", SplashScreen);
    }
    static void Methods(ff::MethodTable<GDPRConsent>& m) {
        m("ShowLocalConsent", &GDPRConsent::ShowLocalConsent);
        m("Accept", &GDPRConsent::Accept);
        m("PrivacyPolicy", &GDPRConsent::PrivacyPolicy);
        m("TermsAndConditions", &GDPRConsent::TermsAndConditions);
    }

    // True when the player agreed to personalised advertising: a choice made in the service's form
    // counts first, else acceptance of the local panel.
    static bool ConsentGiven();
    static bool IsInternetAvailable();

    void Start() override;
    void ShowLocalConsent();
    void Accept();
    void PrivacyPolicy();
    void TermsAndConditions();

    void OnConsentInfoUpdated(ff::ConsentError error);
    void LoadConsentForm();
    void OnLoadConsentForm(ff::ConsentFormId form, ff::ConsentError error);
    void OnShowForm(ff::ConsentError error);

    bool wentOn() const { return _wentOn; }

private:
    void ScheduleLocalConsent();
    void GoOn();

    ff::ConsentFormId _consentForm;
    bool _wentOn = false;
};

}  // namespace fortfall
