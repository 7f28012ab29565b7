/*
 * Sends log lines to stderr and to registered sinks through one shared state. Info stops at the
 * enabled switch and reaches stderr only with echo on, while Error ignores both. Sinks get the
 * line as passed in; LogCapture is such a sink, storing lines for as long as it lives.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace ff {
namespace {

struct LogState {
    bool enabled = true;
    bool echo = false;
    int nextId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

void Dispatch(LogLevel level, std::string_view line) {
    // Copy so that a sink may add or remove sinks while it runs.
    auto sinks = State().sinks;
    // The copy fixes who hears this line: a sink added meanwhile starts with the next one, and one
    // removed meanwhile may still be called.
    for (auto& [id, sink] : sinks) sink(level, line);
}

}  // namespace

std::string Log::Printable(std::string_view line) {
    // A line on a terminal must stay one line and must not carry the terminal's control sequences, however
    // the text got into it (a file name, a flag's value, scene data).
    std::string out;
    out.reserve(line.size());
    static const char* hex = "0123456789abcdef";
    // Unsigned, so bytes from 0x80 up, as in UTF-8 text, do not compare below 0x20 and pass
    // through unchanged.
    for (unsigned char c : line) {
        if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // One hex digit per half byte: escape, 0x1b, gives 1 and b, so \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void Log::Info(std::string_view line) {
    auto& s = State();
    if (!s.enabled) return;
    if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    Dispatch(LogLevel::Info, line);
}

void Log::Error(std::string_view line) {
    std::string shown = Printable(line);
    std::fprintf(stderr, "error: %s\n", shown.c_str());
    Dispatch(LogLevel::Error, line);
}

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().enabled; }
void Log::SetEcho(bool echo) { State().echo = echo; }

int Log::AddSink(Sink sink) {
    auto& s = State();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](auto& e) { return e.first == id; }),
                sinks.end());
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor must remove it.
    _id = Log::AddSink([this](LogLevel level, std::string_view line) {
        (level == LogLevel::Error ? _errors : _lines).emplace_back(line);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(_id); }

bool LogCapture::Contains(std::string_view text) const {
    auto has = [&](const std::vector<std::string>& v) {
        return std::any_of(v.begin(), v.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    return has(_lines) || has(_errors);
}

// Whole lines are compared here, and errors are left out, unlike in Contains.
int LogCapture::Count(std::string_view line) const {
    return static_cast<int>(std::count(_lines.begin(), _lines.end(), line));
}

void LogCapture::Clear() {
    _lines.clear();
    _errors.clear();
}

}  // namespace ff
