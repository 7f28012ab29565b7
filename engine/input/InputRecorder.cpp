/*
 * Writes the recorded events as script text, one line each in the order they arrived, with the
 * event's time first. Header lines come before them as comments.
 */
#include "engine/input/InputRecorder.h"

#include <cstdio>

namespace ff {

void InputRecorder::KeyPressed(Key key) { Add('k', 0.0f, 0.0f, key); }

std::string InputRecorder::Script(const std::vector<std::string>& header) const {
    std::string out;
    for (const std::string& line : header) out += "# " + line + "\n";
    char buffer[160];
    for (const Event& e : _events) {
        // Shortest forms that read back to the same double (time) and float (position).
        switch (e.kind) {
            case 'd': std::snprintf(buffer, sizeof buffer, "%.17g down %.9g %.9g\n", e.time, static_cast<double>(e.x), static_cast<double>(e.y)); break;
            case 'm': std::snprintf(buffer, sizeof buffer, "%.17g move %.9g %.9g\n", e.time, static_cast<double>(e.x), static_cast<double>(e.y)); break;
            case 'u': std::snprintf(buffer, sizeof buffer, "%.17g up\n", e.time); break;
            case 'f': std::snprintf(buffer, sizeof buffer, "%.17g frame %.17g\n", e.time, e.seconds); break;
            // KeyName returns a view with no terminator at its end: for Key::B it points into the
            // alphabet, and %s would print "BCDEF" and onward. The std::string copy ends it after
            // one letter.
            default: std::snprintf(buffer, sizeof buffer, "%.17g key %s\n", e.time, std::string(KeyName(e.key)).c_str()); break;
        }
        out += buffer;
    }
    return out;
}

}  // namespace ff
