/*
 * Turns "key = value" text and environment variables into typed settings with a fallback. ReadFile
 * stores the lines of a file in _values as trimmed text, and Bool, Number and Choice fetch a key
 * through Raw, where the environment beats the map. Text is checked only when a typed getter asks
 * for it, so a bad value costs one error line at each such lookup and the caller's fallback is
 * returned.
 */
#include "engine/servicesettings/ServiceSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

namespace ff {
namespace {

// A settings file is a few lines; anything bigger is not one.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// Only ReportUnknownKeys uses this list through IsKnownKey; Raw does not consult it. Adding a key
// means raising the array size too.
constexpr std::array<std::string_view, 15> kKnownKeys = {
    "consent.required",        "consent.status",      "consent.update", "consent.form",     "consent.show",
    "consent.seconds",         "ads.seconds",         "ads.a.fill",     "ads.b.fill",       "ads.seed",
    "ads.interstitialSeconds", "ads.rewardedSeconds", "ads.autoClose",  "ads.graceSeconds", "ads.intervalSeconds",
};

// Narrows the half-open range [b, e) from both ends: "  a b " gives b = 2, e = 5 and so "a b".
// Blank input gives an empty string. The cast matters because isspace is undefined for a negative
// char.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only printable characters reach the log, so a setting cannot forge log lines.
std::string Printable(std::string_view s) {
    std::string out;
    // The cut at 120 characters keeps a huge value from flooding the log; substr accepts shorter
    // input as it is.
    for (char c : s.substr(0, 120)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    return out;
}

// %g drops trailing zeros, so a limit of 3600.0 reads "3600" in an error line and 0.5 reads "0.5".
std::string Format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

bool ServiceSettings::ReadFile(const std::string& path) {
    std::string resolved;
    std::string text;
    std::string whyNot;
    // The file is read only when its path resolves; a failed resolve counts as Refused and whyNot
    // carries the reason into the log.
    FileRead read = ResolveInOwnFolder(path, resolved, whyNot)
                        ? ReadRegularFile(resolved, kMaxSettingsFileBytes, text, whyNot)
                        : FileRead::Refused;
    if (read == FileRead::Missing) return true;
    if (read == FileRead::Refused) {
        Log::Error("Service settings: cannot read " + Printable(path) + " (" + whyNot + "); using the defaults");
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without a '#', find gives npos and the whole line is kept. Trim also drops the '\r' of
        // Windows line ends.
        std::string text = Trim(std::string_view(line).substr(0, line.find('#')));
        if (text.empty()) continue;
        size_t eq = text.find('=');
        if (eq == std::string::npos) {
            Log::Error("Service settings: " + path + " line " + std::to_string(number) +
                       ": expected \"key = value\"");
            continue;
        }
        // Splits at the first '=', so "a = b = c" stores "b = c" under "a". A repeated key keeps
        // its last value.
        _values[Trim(std::string_view(text).substr(0, eq))] = Trim(std::string_view(text).substr(eq + 1));
    }
    ReportUnknownKeys(path);
    return true;
}

void ServiceSettings::ReportUnknownKeys(const std::string& origin) const {
    for (const auto& [key, value] : _values) {
        (void)value;
        if (!IsKnownKey(key))
            Log::Error("Service settings: " + origin + ": unknown key \"" + Printable(key) + "\" ignored");
    }
}

std::string ServiceSettings::EnvironmentName(std::string_view key) {
    std::string name = "FORTFALL_";
    for (char c : key)
        name += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool ServiceSettings::IsKnownKey(std::string_view key) {
    return std::find(kKnownKeys.begin(), kKnownKeys.end(), key) != kKnownKeys.end();
}

std::optional<std::string> ServiceSettings::Raw(std::string_view key) const {
    // A variable that is set but blank still counts as present and hides the file's value.
    if (const char* env = std::getenv(EnvironmentName(key).c_str())) return Trim(env);
    if (auto it = _values.find(key); it != _values.end()) return it->second;
    return std::nullopt;
}

void ServiceSettings::Complain(std::string_view key, const std::string& value, const char* expected) const {
    Log::Error("Service settings: " + std::string(key) + " = \"" + Printable(value) + "\" is not " +
               expected + "; using the default");
}

bool ServiceSettings::Bool(std::string_view key, bool fallback) const {
    auto raw = Raw(key);
    if (!raw) return fallback;
    std::string v = Lower(*raw);
    if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
    if (v == "0" || v == "false" || v == "no" || v == "off") return false;
    Complain(key, *raw, "true or false");
    return fallback;
}

double ServiceSettings::Number(std::string_view key, double fallback, double min, double max) const {
    auto raw = Raw(key);
    if (!raw) return fallback;
    char* end = nullptr;
    double v = std::strtod(raw->c_str(), &end);
    // An empty string needs its own test, since strtod then leaves end at the start, which is also
    // the string's end. "5s" fails because end stops at the 's'. NaN would pass both range
    // comparisons, so isfinite rejects it, along with overflow to infinity. Both limits are
    // allowed values.
    if (raw->empty() || end != raw->c_str() + raw->size() || !std::isfinite(v) || v < min || v > max) {
        std::string expected = "a number from " + Format(min) + " to " + Format(max);
        Complain(key, *raw, expected.c_str());
        return fallback;
    }
    return v;
}

std::string ServiceSettings::Choice(std::string_view key, std::string_view fallback,
                                    std::initializer_list<std::string_view> choices) const {
    auto raw = Raw(key);
    if (!raw) return std::string(fallback);
    std::string v = Lower(*raw);
    // Collected while searching, so by the time nothing has matched it names every choice for the
    // error line.
    std::string expected = "one of";
    for (std::string_view c : choices) {
        if (Lower(c) == v) return std::string(c);
        expected += " " + std::string(c);
    }
    Complain(key, *raw, expected.c_str());
    return std::string(fallback);
}

}  // namespace ff
