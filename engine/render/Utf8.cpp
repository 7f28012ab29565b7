/*
 * Decodes bytes to code points by reading a lead byte, gathering its continuation bytes and
 * checking the result before it is emitted.
 */
#include "engine/render/Utf8.h"

namespace ff {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point uses at least one byte, so this is enough room.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0;
        // The smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is
        // rejected as overlong.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacementCharacter);
            ++i;
            continue;
        }
        std::size_t next = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++next) {
            if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
        }
        bool valid = complete && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacementCharacter);
        // A byte that broke the sequence is not consumed: E2 41 gives U+FFFD, then 'A'.
        i = next;
    }
    return out;
}

}  // namespace ff
