/*
 * Plays the consent provider on this machine: settings decide how an update, a form load or a form
 * display turns out, and a small text file carries the status from run to run. The constructor
 * reads that file, so a stored status is in place before the first call. After that a caller
 * requests an update, loads a form and passes its id back to have it shown. The player's choice
 * returns through Chosen, which saves it before reporting. Results are posted to the main loop
 * under _alive, so they arrive after the asking call has returned.
 */
#include "engine/consent/LocalConsentService.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/MainLoopCallbacks.h"
#include "engine/core/RegularFile.h"

namespace ff {
namespace {

// The status file is two short lines.
constexpr std::size_t kMaxStatusFileBytes = 4096;

const char* StatusName(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Undetermined:
            return "undetermined";
        case ConsentStatus::NotRequired:
            return "not required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
    }
    return "?";
}

}  // namespace

LocalConsentSettings LocalConsentSettings::From(const ServiceSettings& s, std::string statusFile) {
    LocalConsentSettings out = Defaults();
    out.statusFile = std::move(statusFile);
    out.required = s.Bool("consent.required", out.required);
    if (s.Raw("consent.status")) {
        // -1 is the fallback, and a reading below 0 leaves startStatus unset without a message
        // here. The cast drops the fraction: 2 equals its cast and becomes Required, while 2.5 is
        // compared with 2 and ignored.
        double v = s.Number("consent.status", -1, 0, 3);
        if (v >= 0 && v == static_cast<int>(v))
            out.startStatus = static_cast<ConsentStatus>(static_cast<int>(v));
        else if (v >= 0)
            Log::Error("Service settings: consent.status must be a whole number from 0 to 3; ignored");
    }
    std::string update = s.Choice("consent.update", "ok", {"ok", "fail", "obtained"});
    out.update = update == "fail"       ? Update::Fails
                 : update == "obtained" ? Update::Obtained
                                        : Update::Succeeds;
    std::string form = s.Choice("consent.form", "ok", {"ok", "none", "fail"});
    out.form = form == "none" ? Form::None : form == "fail" ? Form::FailsToLoad : Form::Available;
    out.showFails = s.Choice("consent.show", "ok", {"ok", "fail"}) == "fail";
    out.seconds = s.Number("consent.seconds", out.seconds, 0.0, 30.0);
    return out;
}

LocalConsentService::LocalConsentService(LocalConsentSettings settings) : _settings(std::move(settings)) {
    Load();
    // A forced status goes on top of what Load found and is saved at once. Only the status is
    // replaced: _personalised keeps the file's value, so forcing 3 with no file gives Obtained
    // without personalised adverts.
    if (_settings.startStatus) {
        _status = *_settings.startStatus;
        Save();
    }
}

// Every early return leaves both members at their initial values; they are set together, after the
// whole text has passed the checks.
void LocalConsentService::Load() {
    if (_settings.statusFile.empty()) return;
    std::string resolved;
    std::string text;
    std::string whyNot;
    FileRead read = ResolveInOwnFolder(_settings.statusFile, resolved, whyNot)
                        ? ReadRegularFile(resolved, kMaxStatusFileBytes, text, whyNot)
                        : FileRead::Refused;
    // No file yet is the ordinary first run, so nothing is logged.
    if (read == FileRead::Missing) return;
    if (read == FileRead::Refused) {
        FileProblem("Consent: cannot read " + Log::Printable(_settings.statusFile) + " (" + whyNot +
                    "); asking for consent again");
        return;
    }
    std::istringstream in(text);
    std::string key;
    // -1 marks a key not seen, so a file that lacks either line fails the range check below.
    int status = -1;
    int personalised = -1;
    std::string line;
    // Lines that are not a word followed by an integer are skipped, unknown keys have no effect,
    // and a repeated key takes its last value.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int value = 0;
        if (!(words >> key >> value)) continue;
        if (key == "status") status = value;
        if (key == "personalised") personalised = value;
    }
    // The bound of 3 is the last ConsentStatus, so the cast below lands on a named value. Damage
    // is logged without FileProblem, which leaves that single report free for a later failed
    // write.
    if (status < 0 || status > 3 || personalised < 0 || personalised > 1) {
        // A damaged file only costs the player one more question, never a crash.
        Log::Error("Consent: " + _settings.statusFile + " is damaged; asking for consent again");
        return;
    }
    _status = static_cast<ConsentStatus>(status);
    _personalised = personalised == 1;
}

void LocalConsentService::FileProblem(const std::string& line) {
    if (_fileProblemReported) return;
    _fileProblemReported = true;
    Log::Error(line);
}

// A failure at any step keeps the old file and the values in memory, so the run goes on with the
// new choice.
void LocalConsentService::Save() {
    if (_settings.statusFile.empty()) return;
    // Written beside the file and renamed over it, so a crash leaves the old status or the new one. The
    // rename replaces whatever stands at the name (a link too) and writes through nothing.
    std::string temp = _settings.statusFile + ".tmp";
    // Obtained with personalised adverts gives "status 3" and "personalised 1" on separate lines,
    // the form Load parses.
    std::string text = "status " + std::to_string(static_cast<int>(_status)) + "\npersonalised " +
                       (_personalised ? "1" : "0") + "\n";
    // Whatever stands at the temporary name is a leftover of a crash, or was put there: it goes first.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        FileProblem("Consent: cannot write " + Log::Printable(temp) + " (" + std::strerror(errno) +
                    "); the choice holds for this run only");
        return;
    }
    std::string whyNot;
    if (!WriteRegularFile(temp, text, false, whyNot)) {
        FileProblem("Consent: cannot write " + Log::Printable(temp) + " (" + whyNot +
                    "); the choice holds for this run only");
        ::unlink(temp.c_str());
        return;
    }
    if (std::rename(temp.c_str(), _settings.statusFile.c_str()) != 0) {
        FileProblem("Consent: cannot replace " + Log::Printable(_settings.statusFile) + " (" + std::strerror(errno) +
                    "); the choice holds for this run only");
        std::remove(temp.c_str());
    }
}

void LocalConsentService::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                   std::function<void(ConsentError)> done) {
    ++_updateRequests;
    // Taken at once and not in the callback, so Chosen sees the tag even if the update is still
    // pending or fails.
    _underAge = parameters.tagForUnderAgeOfConsent;
    MainLoopCallbacks::Post(_alive, _settings.seconds, [this, done = std::move(done)] {
        if (_settings.update == LocalConsentSettings::Update::Fails) {
            done("consent information could not be updated (the local service is set to fail)");
            return;
        }
        ConsentStatus before = _status;
        if (_settings.update == LocalConsentSettings::Update::Obtained) {
            _status = ConsentStatus::Obtained;
            _personalised = true;
        } else if (_status != ConsentStatus::Obtained) {
            // Reached only while no answer is stored: an Obtained status survives an update, and
            // the other three are worked out again from the setting.
            _status = _settings.required ? ConsentStatus::Required : ConsentStatus::NotRequired;
        }
        if (_status != before) Save();
        Log::Info(std::string("Consent service: status ") + StatusName(_status));
        done(std::nullopt);
    });
}

bool LocalConsentService::IsConsentFormAvailable() {
    return _settings.form != LocalConsentSettings::Form::None;
}

void LocalConsentService::LoadConsentForm(std::function<void(ConsentFormId, ConsentError)> done) {
    MainLoopCallbacks::Post(_alive, _settings.seconds, [this, done = std::move(done)] {
        if (_settings.form == LocalConsentSettings::Form::None) {
            done({}, "no consent form is available");
            return;
        }
        if (_settings.form == LocalConsentSettings::Form::FailsToLoad) {
            done({}, "the consent form could not be loaded (the local service is set to fail)");
            return;
        }
        // Each load takes a fresh id and replaces the one before: after loads giving 1 and 2, only
        // 2 can be shown. Counting starts at 1 because 0 means no form.
        _loadedForm = _nextForm++;
        done(ConsentFormId{_loadedForm}, std::nullopt);
    });
}

void LocalConsentService::ShowConsentForm(ConsentFormId form, std::function<void(ConsentError)> dismissed) {
    // Posted with no delay so that dismissed runs after ShowConsentForm has returned. The call
    // moves dismissed away, so the method must return straight after it.
    auto fail = [this, &dismissed](std::string why) {
        MainLoopCallbacks::Post(_alive, 0.0,
                                [dismissed = std::move(dismissed), why = std::move(why)] { dismissed(why); });
    };
    if (_settings.showFails)
        return fail("the consent form could not be shown (the local service is set to fail)");
    if (!form || form.value != _loadedForm)
        return fail("this consent form was already shown or was never loaded");
    if (_formOnScreen) return fail("a consent form is already on screen");
    // Spent before the screen opens, so this id is refused from now on, even when Open finds no
    // scene.
    _loadedForm = 0;
    // The screen may call back after the service is gone, so the weak pointer is tested before any
    // member is touched. dismissed is copied into the callback, not moved, because fail still
    // needs it when Open returns null.
    std::weak_ptr<int> alive = _alive;
    ConsentFormScreen* screen = ConsentFormScreen::Open([this, alive, dismissed](ConsentChoice choice) {
        if (alive.expired()) return;
        Chosen(choice, dismissed);
    });
    if (!screen) return fail("there is no screen to show the consent form on");
    _formOnScreen = true;
}

void LocalConsentService::Chosen(ConsentChoice choice, std::function<void(ConsentError)> dismissed) {
    // Cleared for Later as well; otherwise the next ShowConsentForm would be refused.
    _formOnScreen = false;
    if (choice != ConsentChoice::Later) {
        _status = ConsentStatus::Obtained;
        // A player tagged under the age of consent never gets personalised adverts.
        _personalised = choice == ConsentChoice::Consent && !_underAge;
        Save();
    }
    // Later counts as success too. The status is already set here, so a caller that reads it
    // inside dismissed gets the new value.
    MainLoopCallbacks::Post(_alive, 0.0, [dismissed = std::move(dismissed)] { dismissed(std::nullopt); });
}

}  // namespace ff
