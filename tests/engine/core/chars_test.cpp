// The floating-point from_chars / to_chars the browser build falls back to, held to the standard ones:
// the same value, the same end of the number and the same error for every case.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Chars.h"

namespace ff {
namespace {

TEST(Chars, FallbackReadsAsTheStandardDoes) {
    const char* cases[] = {
        "0", "-0", "1.5", "-2.25", ".5", "5.", "1e3", "1E-3", "2.5e+10", "1e", "1e+", "3.14x", "12abc", "+1", " 1",
        "", "-", ".", "-.", "e5", "0x10", "inf", "-INF", "Infinity", "infinit", "nan", "NaN(123)", "nan(", "1e400",
        "-1e400", "1e-400", "4.9e-324", "1.7976931348623157e308", "00012.50", "1.000000000000000000000000001",
        "123456789012345678901234567890", "1..2", "1e5.5", "--1",
    };
    for (const char* text : cases) {
        const char* end = text + std::strlen(text);
        double expected = -7.0, actual = -7.0;
        const auto want = std::from_chars(text, end, expected);
        const auto got = chars_fallback::FromChars(text, end, actual);
        EXPECT_EQ(got.ec, want.ec) << "'" << text << "'";
        EXPECT_EQ(got.ptr - text, want.ptr - text) << "'" << text << "'";
        if (want.ec == std::errc() && !std::isnan(expected)) {
            EXPECT_EQ(actual, expected) << "'" << text << "'";
            EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << "'" << text << "'";
        } else if (want.ec == std::errc()) {
            EXPECT_TRUE(std::isnan(actual)) << "'" << text << "'";
        }
    }
}

TEST(Chars, FallbackWritesTheShortestTextThatReadsBack) {
    const double values[] = {0.0, 1.5, -2.25, 0.1, 1.0 / 3.0, 1e21, 1e-7, 123456.789, 5e-324,
                             std::numeric_limits<double>::max()};
    for (double value : values) {
        char buffer[64];
        const auto written = chars_fallback::ToChars(buffer, buffer + sizeof buffer, value);
        ASSERT_EQ(written.ec, std::errc());
        const std::string text(buffer, written.ptr);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
        char standard[64];
        const auto shortest = std::to_chars(standard, standard + sizeof standard, value);
        // As few significant digits as the standard's shortest form (the notation may differ).
        EXPECT_LE(text.size(), static_cast<size_t>(shortest.ptr - standard) + 4) << text;
    }
    char tiny[2];
    EXPECT_EQ(chars_fallback::ToChars(tiny, tiny + sizeof tiny, 123.0).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace ff
