#include "engine/adverts/LocalAdPacing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/core/Time.h"

namespace ff {
namespace {

// A week of play: more than any honest file holds, so anything beyond is damage.
constexpr double kMostSeconds = 7 * 24 * 3600.0;
// The file is two short lines.
constexpr std::size_t kMaxFileBytes = 4096;

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(s));
    return buf;
}

}  // namespace

AdPacingSettings AdPacingSettings::From(const ServiceSettings& s, std::string file) {
    AdPacingSettings out = Defaults();
    out.graceSeconds = s.Number("ads.graceSeconds", out.graceSeconds, 0.0, kMostSeconds);
    out.intervalSeconds = s.Number("ads.intervalSeconds", out.intervalSeconds, 0.0, kMostSeconds);
    out.file = std::move(file);
    return out;
}

LocalAdPacing::LocalAdPacing(AdPacingSettings settings)
    : _settings(std::move(settings)), _runStart(Time::unscaledTime()) {
    Load();
    _saved = _base;
}

double LocalAdPacing::playSeconds() const {
    return _base + std::max(0.0, Time::unscaledTime() - _runStart);
}

bool LocalAdPacing::AllowsInterstitial(std::string* why) {
    const double now = playSeconds();
    if (now > _saved + 1e-6) Save();
    double wait = _settings.graceSeconds - now;
    if (_lastShown >= 0.0) wait = std::max(wait, _lastShown + _settings.intervalSeconds - now);
    if (wait <= 1e-9) return true;
    if (why) {
        *why = (_lastShown < 0.0
                    ? "frequency cap: no interstitial in the first " + Seconds(_settings.graceSeconds) +
                          " s of play"
                    : "frequency cap: one interstitial per " + Seconds(_settings.intervalSeconds) + " s") +
               ", the next in " + Seconds(wait) + " s";
    }
    return false;
}

void LocalAdPacing::NoteInterstitialShown() {
    _lastShown = playSeconds();
    Save();
}

void LocalAdPacing::Load() {
    if (_settings.file.empty()) return;
    // Opened as every file beside the save is: a regular file of a few lines, no link out of the folder.
    std::string resolved;
    std::string text;
    std::string whyNot;
    FileRead read = ResolveInOwnFolder(_settings.file, resolved, whyNot)
                        ? ReadRegularFile(resolved, kMaxFileBytes, text, whyNot)
                        : FileRead::Refused;
    if (read == FileRead::Missing) return;
    if (read == FileRead::Refused) {
        Log::Error("Adverts: cannot read " + Log::Printable(_settings.file) + " (" + whyNot +
                   "); play time counts from now");
        _writable = false;  // one line for the run: what stands at the name is left as it is
        return;
    }
    std::istringstream in(text);
    double play = -1.0;
    double last = -2.0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        double value = 0.0;
        if (!(words >> key >> value)) continue;
        if (key == "playSeconds") play = value;
        if (key == "lastInterstitial") last = value;
    }
    if (!std::isfinite(play) || play < 0.0 || play > kMostSeconds || !std::isfinite(last) || last < -1.0 ||
        last > play) {
        // Only the pacing is lost: the next adverts wait as for a new install.
        Log::Error("Adverts: " + _settings.file + " is damaged; play time counts from now");
        return;
    }
    _base = play;
    _lastShown = last < 0.0 ? -1.0 : last;
}

void LocalAdPacing::Save() {
    if (_settings.file.empty() || !_writable) return;
    const double play = playSeconds();
    // Written beside the file and renamed over it, so a crash leaves the old count or the new one.
    const std::string temp = _settings.file + ".tmp";
    {
        char text[96];
        std::snprintf(text, sizeof text, "playSeconds %.3f\nlastInterstitial %.3f\n", play, _lastShown);
        // Whatever stands at the temporary name (a crash's leftover, or put there) goes first.
        std::string whyNot;
        bool cleared = ::unlink(temp.c_str()) == 0 || errno == ENOENT;
        if (!cleared) whyNot = std::strerror(errno);
        if (!cleared || !WriteRegularFile(temp, text, false, whyNot)) {
            Log::Error("Adverts: cannot write " + Log::Printable(temp) + " (" + whyNot +
                       "); the play time holds for this run only");
            ::unlink(temp.c_str());
            _writable = false;
            return;
        }
    }
    if (std::rename(temp.c_str(), _settings.file.c_str()) != 0) {
        Log::Error("Adverts: cannot replace " + _settings.file + " (" + std::strerror(errno) +
                   "); the play time holds for this run only");
        std::remove(temp.c_str());
        _writable = false;
        return;
    }
    _saved = play;
}

}  // namespace ff
