// UTF-8 decoding for text drawing: malformed input turns into U+FFFD instead of garbage or a crash.
#pragma once

#include <string>
#include <string_view>

namespace ff {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes text; every malformed sequence (stray continuation byte, truncated or overlong sequence,
// surrogate, code point above U+10FFFF) becomes one U+FFFD and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace ff
