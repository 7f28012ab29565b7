#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Renderer.h"
#include "engine/render/SignedDistance.h"
#include "engine/render/Utf8.h"

namespace ff {
namespace {

TEST(Utf8, DecodesValidTextAndReplacesEachMalformedSequence) {
    const char32_t R = kReplacementCharacter;
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"X3", U"X3"},
        {"\xC3\x97" "5", U"\u00D75"},                    // multiplication sign
        {"\xE2\x82\xAC", U"\u20AC"},                     // euro sign, three bytes
        {"\xF0\x9F\x92\x8E", U"\U0001F48E"},             // four bytes
        {"a\x80" "b", {U'a', R, U'b'}},                  // stray continuation byte
        {"\xC3", {R}},                                   // truncated at the end
        {"\xE2\x82" "a", {R, U'a'}},                     // truncated before an ASCII byte
        {"\xC0\xAF", {R}},                               // overlong '/'
        {"\xED\xA0\x80", {R}},                           // UTF-16 surrogate
        {"\xF4\x90\x80\x80", {R}},                       // above U+10FFFF
        {"\xFF" "1", {R, U'1'}},                         // never a lead byte
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << "input " << ::testing::PrintToString(c.in);
}

TEST(SignedDistance, MeasuresPixelsFromTheEdgeInsideAndOut) {
    // A 10 x 10 filled square in the middle of a 40 x 40 bitmap.
    const int size = 40;
    const float spread = 8.0f;
    std::vector<std::uint8_t> coverage(size * size, 0);
    for (int y = 15; y < 25; ++y)
        for (int x = 15; x < 25; ++x) coverage[y * size + x] = 255;
    std::vector<std::uint8_t> field = CoverageToSignedDistance(coverage, size, size, spread);
    auto distance = [&](int x, int y) { return (field[y * size + x] - 128.0f) * spread / 127.0f; };
    // Pixel centres: the first pixel outside is half a pixel from the edge, the next 1.5 and so on;
    // the transform measures to the nearest pixel of the other kind, so allow a pixel's slack.
    EXPECT_NEAR(distance(20, 20), 5.0f, 1.0f);
    EXPECT_NEAR(distance(28, 20), -4.0f, 1.0f);
    EXPECT_NEAR(distance(20, 11), -4.0f, 1.0f);
    EXPECT_GT(distance(15, 20), 0.0f);
    EXPECT_LT(distance(14, 20), 0.0f);
    // Diagonal from the corner is Euclidean, not city-block.
    EXPECT_NEAR(distance(28, 28), -std::sqrt(2.0f * 4.0f * 4.0f), 1.0f);
    EXPECT_EQ(field[0], 0) << "beyond the spread the field saturates";
}

class FontAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kDefaultFontPath)) GTEST_SKIP() << "fonts-quicksand is not installed";
        ASSERT_TRUE(atlas.Load(kDefaultFontPath));
    }
    FontAtlas atlas;
};

TEST_F(FontAtlasTest, WidthScalesWithSizeAndAlignmentPlacesTheLine) {
    glm::vec2 small = atlas.Measure("1234", 20.0f);
    glm::vec2 large = atlas.Measure("1234", 80.0f);
    EXPECT_GT(small.x, 0.0f);
    EXPECT_NEAR(large.x, small.x * 4.0f, 1.0f);
    EXPECT_NEAR(large.y, small.y * 4.0f, 1.0f);
    EXPECT_GT(atlas.Measure("1\n22222", 20.0f).y, small.y * 2.0f) << "two lines are taller than one";

    const PixelRect rect{100.0f, 200.0f, 300.0f, 60.0f};
    for (TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
        std::vector<GlyphQuad> quads;
        atlas.Layout("Hi", 40.0f, align, rect, quads);
        ASSERT_EQ(quads.size(), 2u);
        // Quads carry the distance field's padding, which reaches spread * scale beyond the ink.
        const float pad = FontAtlas::kSpread * quads[0].scale;
        float left = quads.front().screen.x + pad;
        float right = quads.back().screen.x + quads.back().screen.width - pad;
        float width = atlas.Measure("Hi", 40.0f).x;
        float expectedLeft = align == TextAlign::Left    ? rect.x
                             : align == TextAlign::Right ? rect.x + rect.width - width
                                                         : rect.x + (rect.width - width) / 2.0f;
        EXPECT_NEAR(left, expectedLeft, 5.0f) << "align " << static_cast<int>(align);
        EXPECT_LT(right, expectedLeft + width + 1.0f);
        // Vertically the cap height is centred in the rect.
        float bottom = quads.front().screen.y + pad;
        float top = quads.front().screen.y + quads.front().screen.height - pad;
        EXPECT_NEAR((bottom + top) / 2.0f, rect.y + rect.height / 2.0f, 2.0f);
    }
}

TEST_F(FontAtlasTest, GrowsForManyGlyphsAndKeepsTheOnesItHad) {
    std::vector<GlyphQuad> quads;
    atlas.Layout("A", 64.0f, TextAlign::Left, {0, 0, 0, 0}, quads);
    ASSERT_EQ(quads.size(), 1u);
    const glm::vec4 a = quads[0].atlas;
    const int before = atlas.AtlasSize();
    std::vector<std::uint8_t> glyphA;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(a.w); ++y)
        for (int x = static_cast<int>(a.x); x < static_cast<int>(a.z); ++x)
            glyphA.push_back(atlas.Pixels()[static_cast<std::size_t>(y) * before + x]);
    atlas.TakeDirtyRows();

    // Latin-1, Latin Extended-A and Greek: a few hundred glyphs, more than the first atlas holds.
    std::string many;
    for (char32_t cp = 0xA1; cp < 0x3CF; ++cp) {
        if (cp < 0x800) {
            many += static_cast<char>(0xC0 | (cp >> 6));
            many += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    quads.clear();
    atlas.Layout(many, 30.0f, TextAlign::Left, {0, 0, 0, 0}, quads);
    const int after = atlas.AtlasSize();
    ASSERT_GT(after, before);
    auto [first, end] = atlas.TakeDirtyRows();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, after) << "a grown atlas must be uploaded whole";

    std::size_t k = 0;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(a.w); ++y)
        for (int x = static_cast<int>(a.x); x < static_cast<int>(a.z); ++x)
            ASSERT_EQ(atlas.Pixels()[static_cast<std::size_t>(y) * after + x], glyphA[k++]) << x << "," << y;
    for (const GlyphQuad& q : quads) {
        EXPECT_LE(q.atlas.z, after);
        EXPECT_LE(q.atlas.w, after);
    }
}

TEST(FontAtlasLoad, MissingFileIsOneErrorAndLaysOutNothing) {
    LogCapture log;
    FontAtlas atlas;
    EXPECT_FALSE(atlas.Load("/nonexistent/fonts/Nothing.ttf"));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("/nonexistent/fonts/Nothing.ttf"));
    std::vector<GlyphQuad> quads;
    atlas.Layout("123", 32.0f, TextAlign::Centre, {0, 0, 10, 10}, quads);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(atlas.Measure("123", 32.0f), glm::vec2(0.0f));
}

}  // namespace
}  // namespace ff
