// The debug log: plain lines, switchable off, with capture hooks for tests and the headless report.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // A debug line. Dropped while the log is switched off.
    static void Info(std::string_view line);
    // A clear error line for the player or developer. Always written to stderr and to the sinks,
    // even while the debug log is switched off.
    static void Error(std::string_view line);

    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Debug lines are echoed to stderr only when asked for (errors always are).
    static void SetEcho(bool echo);

    // Sinks see every line that is kept; the returned id removes the sink again.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // The line as a terminal should show it: a newline written as \n, other control bytes (escapes too)
    // as \xNN.
    static std::string Printable(std::string_view line);
};

// Collects log lines while it lives; handy in tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    const std::vector<std::string>& Errors() const { return _errors; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view line) const;
    void Clear();

private:
    int _id = -1;
    std::vector<std::string> _lines;
    std::vector<std::string> _errors;
};

}  // namespace ff
