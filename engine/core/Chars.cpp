/*
 * Converts doubles to and from text, through the standard functions where the library has them and
 * through chars_fallback elsewhere. The fallback reader matches the accepted grammar by hand and
 * leaves only the arithmetic to strtod. The fallback writer tries growing precisions until the
 * text reads back as the same number.
 */
#include "engine/core/Chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace ff {

namespace chars_fallback {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [p, last) starts with `word`, in any case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    // The 0x20 bit turns an ASCII capital into its small letter ('I' 0x49 becomes 'i' 0x69), so
    // `word` must be in small letters. The end is tested before each read.
    for (; *word; ++word, ++p) {
        if (p == last || (*p | 0x20) != *word) return false;
    }
    return true;
}

}  // namespace

// On an error `value` is left untouched.
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // The bracketed part counts only when it is closed: "nan(ab" stops right after "nan".
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return {p, std::errc()};
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    int digits = 0;
    while (p != last && IsDigit(*p)) ++p, ++digits;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && IsDigit(*p)) ++p, ++digits;
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    // An exponent is taken only if it has a digit: "2e+" reads as 2 and stops at the 'e'.
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    // strtod reads a superset of what was matched; a copy ends it exactly there.
    const std::string text(first, p);
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // mislead the test below.
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // Only overflow to infinity or underflow to zero is refused; a tiny nonzero result is kept
    // even if ERANGE was set.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0.0)) return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

std::to_chars_result ToChars(char* first, char* last, double value) {
    char buffer[40];
    int length = 0;
    // NaN is split off first because it never equals itself, so the read-back test could not
    // succeed.
    if (std::isnan(value)) {
        length = std::snprintf(buffer, sizeof buffer, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        length = std::snprintf(buffer, sizeof buffer, "%s", value < 0 ? "-inf" : "inf");
    } else {
        // The fewest significant digits that read back as the same value.
        for (int precision = 1; precision <= 17; ++precision) {
            length = std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
            // 0.12 gives "0.1" at one digit, which differs, and stops at two. Seventeen digits are
            // enough for any double.
            if (std::strtod(buffer, nullptr) == value) break;
        }
    }
    // Nothing is written when the text does not fit, and no terminating zero is added when it
    // does.
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buffer, static_cast<size_t>(length));
    return {first + length, std::errc()};
}

}  // namespace chars_fallback

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return chars_fallback::FromChars(first, last, value);
#endif
}

std::to_chars_result ToChars(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return chars_fallback::ToChars(first, last, value);
#endif
}

}  // namespace ff
