/*
 * Appends analytics events to a file, one JSON object per line, while collection is on. LogEvent
 * opens the file on the first event it accepts, keeps the descriptor for later ones, and hands the
 * formatting to EventLine. The first failure to open or write is logged and ends writing for the
 * run, so a full disk gives one error line instead of one per event. CheckDependencies looks at
 * the save folder separately and does not open the file.
 */
#include "engine/analytics/LocalAnalytics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/MainLoopCallbacks.h"
#include "engine/core/RegularFile.h"
#include "engine/core/Time.h"

namespace ff {
namespace {

// Escaping line breaks keeps an event on one line of the file. Bytes from 0x80 up pass through
// unchanged, so UTF-8 text survives; the unsigned copy keeps them from comparing as negative,
// below 0x20.
void AppendString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// JSON has no form for infinity or NaN, so these become null. Six significant digits are kept:
// 1234567.0 is written as 1.23457e+06.
void AppendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}

std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

}  // namespace

LocalAnalytics::LocalAnalytics(std::string eventsFile) : _path(std::move(eventsFile)) {}

LocalAnalytics::~LocalAnalytics() {
    if (_fd >= 0) ::close(_fd);
}

// The parameters follow the three fixed fields at the same level, in the order given. An event
// "level_up" at 12.34567 seconds with level 3 starts {"event":"level_up","gameSeconds":12.346 and
// ends "level":3}. The line break is left to LogEvent.
std::string LocalAnalytics::EventLine(std::string_view name, const std::vector<AnalyticsParam>& params,
                                      double gameSeconds, const std::string& utcTime) {
    std::string line = "{\"event\":";
    AppendString(line, name);
    line += ",\"gameSeconds\":";
    AppendNumber(line, std::round(gameSeconds * 1000.0) / 1000.0);
    line += ",\"time\":";
    AppendString(line, utcTime);
    for (const AnalyticsParam& p : params) {
        line += ',';
        AppendString(line, p.name);
        line += ':';
        // The branches are chosen at compile time because each must compile only for its own type;
        // to_string would not accept a string. Whole numbers bypass AppendNumber and keep all
        // their digits.
        std::visit(
            [&line](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    line += v ? "true" : "false";
                else if constexpr (std::is_same_v<T, long long>)
                    line += std::to_string(v);
                else if constexpr (std::is_same_v<T, double>)
                    AppendNumber(line, v);
                else
                    AppendString(line, v);
            },
            p.value);
    }
    line += '}';
    return line;
}

// Stops at the first thing lacking, so the list holds one entry at most.
std::vector<std::string> LocalAnalytics::Missing() const {
    if (_path.empty()) return {"a save folder for the events file"};
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(_path).parent_path();
    // A bare file name has no parent path and means the current folder.
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec)) return {"the save folder " + folder.string()};
    if (::access(folder.c_str(), W_OK) != 0) return {"write access to " + folder.string()};
    return {};
}

void LocalAnalytics::CheckDependencies(std::function<void(std::vector<std::string>)> done) {
    // The check is made now; `done` gets this answer even if the folder changes before it runs.
    std::vector<std::string> missing = Missing();
    MainLoopCallbacks::Post(_alive, 0.0,
                            [done = std::move(done), missing = std::move(missing)] { done(missing); });
}

void LocalAnalytics::LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params) {
    if (!_enabled || _path.empty() || _reportedWriteFailure) return;
    std::string whyNot;
    if (_fd < 0) {
        std::string resolved;
        if (ResolveInOwnFolder(_path, resolved, whyNot)) _fd = OpenRegularFileToAppend(resolved, whyNot);
        // A hard link is another name of a file that may live anywhere on the disk.
        struct stat info {};
        // Asking about the open descriptor rather than the path means the answer concerns the very
        // file that would be written.
        if (_fd >= 0 && ::fstat(_fd, &info) == 0 && info.st_nlink > 1) {
            ::close(_fd);
            _fd = -1;
            whyNot = "it has other names (hard links)";
        }
    }
    std::string line = EventLine(name, params, Time::unscaledTime(), UtcNow()) + '\n';
    // One write per line: appends of whole lines never interleave with another writer's.
    ssize_t wrote = _fd < 0 ? -1 : ::write(_fd, line.data(), line.size());
    // A short write counts as a failure too: 50 bytes taken of an 80-byte line leave a broken
    // record, and no retry is made.
    if (wrote != static_cast<ssize_t>(line.size())) {
        // A reason left by the opening step comes first, since no write was tried then and errno
        // may say something unrelated.
        if (whyNot.empty()) whyNot = wrote < 0 ? std::strerror(errno) : "the disk took only part of a line";
        _reportedWriteFailure = true;
        Log::Error("Analytics: cannot write " + _path + " (" + whyNot + "); events are dropped for this run");
        return;
    }
    ++_written;
}

}  // namespace ff
