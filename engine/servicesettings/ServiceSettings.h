// Settings of the local platform services (consent, advert networks, analytics): what the machine has
// no real service to decide, such as whether consent is required or whether an advert fills. Read from
// an optional file, then from the environment, which wins:
//
//     services.cfg in the save folder:   consent.update = fail        # one "key = value" a line
//     environment:                       FORTFALL_CONSENT_UPDATE=fail  # key upper-cased, '.' -> '_'
//
// A value that cannot be used gives one error line and the default stands; so does a key of the file
// that no service reads, so a typo never silently changes nothing.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ff {

class ServiceSettings {
public:
    ServiceSettings() = default;

    // Reads `path` if it exists (a missing file is no error); lines are "key = value", '#' starts a
    // comment. Returns false, with one error line, for a file that exists but cannot be read or is no
    // settings file: not a regular file, a link out of its folder, larger than 64 KB.
    bool ReadFile(const std::string& path);
    void Set(std::string key, std::string value) { _values[std::move(key)] = std::move(value); }

    // The environment's value for `key` first, then the file's, then none.
    std::optional<std::string> Raw(std::string_view key) const;

    bool Bool(std::string_view key, bool fallback) const;
    double Number(std::string_view key, double fallback, double min, double max) const;
    // One of `choices`, compared without regard to case; returned as written in `choices`.
    std::string Choice(std::string_view key, std::string_view fallback,
                       std::initializer_list<std::string_view> choices) const;

    // "consent.update" -> "FORTFALL_CONSENT_UPDATE".
    static std::string EnvironmentName(std::string_view key);
    // Every key the services read; the file and the environment are checked against it.
    static bool IsKnownKey(std::string_view key);
    // Error lines for keys of the file that no service reads.
    void ReportUnknownKeys(const std::string& origin) const;

private:
    void Complain(std::string_view key, const std::string& value, const char* expected) const;
    std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace ff
