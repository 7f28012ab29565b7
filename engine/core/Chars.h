// Floating-point std::from_chars / std::to_chars, for standard libraries that have only the integer ones
// (libc++ 13, the browser build's). Where the library has them (__cpp_lib_to_chars) these are exactly
// the standard functions; elsewhere they read the same grammar (an optional '-', decimal digits with an
// optional point and exponent, "inf", "infinity", "nan", "nan(...)", any case; no '+', no space, no hex)
// and convert with strtod, and write the shortest text that reads back to the same value.
#pragma once

#include <charconv>

namespace ff {

std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToChars(char* first, char* last, double value);

// The versions used where the standard library has none; built everywhere so that the desktop's tests
// hold them to the standard functions.
namespace chars_fallback {
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToChars(char* first, char* last, double value);
}  // namespace chars_fallback

}  // namespace ff
