// Text from a save file in log lines: a key or value typed at the sqlite3 prompt may hold newlines or
// run to megabytes, and each message must stay one short line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace ff::prefs_text {

inline std::string Shown(std::string_view text, std::size_t maxBytes = 64) {
    std::string out = Log::Printable(text.substr(0, maxBytes));
    if (text.size() > maxBytes) out += "...";
    return out;
}

}  // namespace ff::prefs_text
