#include <gtest/gtest.h>

#include <random>

#include "engine/core/Random.h"

namespace ff {
namespace {

// The run's numbers are drawn without the standard library's distributions, so that every platform draws
// the same ones; on the desktop's library they are exactly what its distributions draw.
#if defined(__GLIBCXX__)
TEST(Random, DrawsWhatTheDesktopLibrarysDistributionsDraw) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 2}, {0, 3}, {-5, 5}, {1, 1000}, {-2147483647 - 1, 2147483647}, {7, 8}};
    for (const std::uint64_t seed : {1ull, 12345ull, 0xdeadbeefull}) {
        Random::Seed(seed);
        std::mt19937_64 oracle(seed);
        for (int i = 0; i < 2000; ++i) {
            const Case& c = cases[i % std::size(cases)];
            if (i % 3 == 0) {
                const float expected =
                    static_cast<float>(std::uniform_real_distribution<double>(0.0, 1.0)(oracle));
                ASSERT_EQ(Random::Value(), expected) << "seed " << seed << " draw " << i;
            } else {
                const int expected = std::uniform_int_distribution<int>(c.min, c.max - 1)(oracle);
                ASSERT_EQ(Random::Range(c.min, c.max), expected) << "seed " << seed << " draw " << i;
            }
        }
    }
}
#endif

TEST(Random, IntRangesStayInsideAndAnEmptyRangeIsItsMinimum) {
    Random::Seed(3);
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::Range(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
        const float f = Random::Value();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

}  // namespace
}  // namespace ff
