// The consent service that runs on this machine. It keeps the status in its own small file in the save
// folder (never among the game's preference keys) and shows its own form (ConsentFormScreen). What a
// real service would learn from its servers comes from settings, so every answer can be had on purpose:
//
//   consent.required  true   the player's region asks for consent (false: an update says NotRequired)
//   consent.status    -      forces the stored status at start-up (0..3)
//   consent.update    ok     ok | fail (the update reports an error) | obtained (consent given elsewhere)
//   consent.form      ok     ok | none (no form available) | fail (the form fails to load)
//   consent.show      ok     ok | fail (the form cannot be shown)
//   consent.seconds   0.4    how long an update or a form load takes
//
// The form's CONSENT gives Obtained with personalised adverts allowed, DO NOT CONSENT gives Obtained
// without them, "Decide later" leaves the status as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/consent/ConsentFormScreen.h"
#include "engine/consent/ConsentService.h"
#include "engine/servicesettings/ServiceSettings.h"

namespace ff {

struct LocalConsentSettings {
    enum class Update { Succeeds, Fails, Obtained };
    enum class Form { Available, None, FailsToLoad };

    bool required = true;
    std::optional<ConsentStatus> startStatus;
    Update update = Update::Succeeds;
    Form form = Form::Available;
    bool showFails = false;
    double seconds = 0.4;
    std::string statusFile;  // empty: the status lives in memory for the run

    static LocalConsentSettings Defaults() { return {}; }
    static LocalConsentSettings From(const ServiceSettings& settings, std::string statusFile);
};

class LocalConsentService final : public ConsentService {
public:
    explicit LocalConsentService(LocalConsentSettings settings = LocalConsentSettings::Defaults());

    ConsentStatus Status() override { return _status; }
    bool PersonalisedAdsAllowed() override { return _status == ConsentStatus::Obtained && _personalised; }
    void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  std::function<void(ConsentError)> done) override;
    bool IsConsentFormAvailable() override;
    void LoadConsentForm(std::function<void(ConsentFormId, ConsentError)> done) override;
    void ShowConsentForm(ConsentFormId form, std::function<void(ConsentError)> dismissed) override;

    const LocalConsentSettings& settings() const { return _settings; }
    // Update requests received so far (tests: "no request was sent").
    int updateRequests() const { return _updateRequests; }
    bool formOnScreen() const { return _formOnScreen; }

private:
    void Load();
    void Save();
    // One line per run about the status file: a file that cannot be used fails every read and write alike.
    void FileProblem(const std::string& line);
    void Chosen(ConsentChoice choice, std::function<void(ConsentError)> dismissed);

    LocalConsentSettings _settings;
    ConsentStatus _status = ConsentStatus::Undetermined;
    bool _personalised = false;
    bool _underAge = false;
    uint64_t _nextForm = 1;
    uint64_t _loadedForm = 0;  // the one form that may be shown next
    int _updateRequests = 0;
    bool _formOnScreen = false;
    bool _fileProblemReported = false;
    // Callbacks still queued when the service is replaced reach nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ff
