// Text from a save file in log lines: a key or value typed at the sqlite3 prompt may hold newlines or
// run to megabytes, and each message must stay one short line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ff::prefs_text {

inline std::string Shown(std::string_view text, std::size_t maxBytes = 64) {
    std::string out;
    for (unsigned char c : text.substr(0, maxBytes)) {
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += c == '\n' ? std::string("\\n") : std::string("\\x") + hex[c >> 4] + hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

}  // namespace ff::prefs_text
