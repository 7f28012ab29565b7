// The consent service the consent gate talks to: it keeps the player's advertising consent status and
// can show its own consent form. Every callback runs once, later, on the main loop (never inside the
// call that asked for it). An absent error means success.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ff {

// The values are the ones the game stores and compares.
enum class ConsentStatus { Undetermined = 0, NotRequired = 1, Required = 2, Obtained = 3 };

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

// A loaded form; 0 is no form. A form is shown at most once: show a freshly loaded one each time.
struct ConsentFormId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ConsentFormId, ConsentFormId) = default;
};

using ConsentError = std::optional<std::string>;

class ConsentService {
public:
    virtual ~ConsentService() = default;

    // Current at the moment of the call.
    virtual ConsentStatus Status() = 0;
    // Obtained with the player's yes to personalised advertising. Only Obtained carries a choice.
    virtual bool PersonalisedAdsAllowed() = 0;

    // Afterwards the status and the form's availability are up to date.
    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          std::function<void(ConsentError error)> done) = 0;
    virtual bool IsConsentFormAvailable() = 0;
    virtual void LoadConsentForm(std::function<void(ConsentFormId form, ConsentError error)> done) = 0;
    // `dismissed` runs when the form is closed; the status then reflects the player's choice.
    virtual void ShowConsentForm(ConsentFormId form, std::function<void(ConsentError error)> dismissed) = 0;
};

}  // namespace ff
