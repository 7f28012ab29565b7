/*
 * Draws frames through the real renderer in the fixture's hidden window and judges them by the
 * pixels read back, the draw calls counted and the error lines logged. A test takes the camera
 * from Frame(), often calls Unlit so that material colours reach the picture unchanged, fills the
 * lists of the FrameDesc and renders it. Pixel tests go through a PNG file and look points up from
 * the bottom-left, using WorldToScreen where the point is given in the world. DrawCalls tells of
 * the last Render only, so it is read before the next one. A LogCapture has to exist before the
 * call whose errors are counted. Without a GL context the fixture skips these tests.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "RenderTestSupport.h"

namespace ff {
namespace {

using test::Image;
using test::Near;
using test::RenderTest;

// The matrices multiply so that a mesh is scaled first, then turned about its own vertical axis,
// then moved. The scale is therefore along the mesh's own axes, and the position is not affected
// by the yaw, which is in radians.
glm::mat4 Place(glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f), float yaw = 0.0f) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
    return glm::scale(m, scale);
}

// The kind of frame the game draws: a field, a crowd of units, forts, gates with labels, confetti
// and the HUD.
FrameDesc GameLikeFrame(FrameDesc frame) {
    // Only the view is replaced; the projection and viewport stay those of the frame passed in.
    // Nothing in this scene is random, so every run describes the same picture.
    frame.camera.view = glm::lookAt(glm::vec3(0, 7, 12), glm::vec3(0, 0, -8), glm::vec3(0, 1, 0));
    MaterialTable& m = frame.materials;
    int grass = m.Define("grass", {{0.50f, 0.82f, 0.36f, 1.0f}});
    int road = m.Define("road", {{0.98f, 0.86f, 0.60f, 1.0f}});
    int blue = m.Define("blue", {{0.22f, 0.52f, 0.98f, 1.0f}});
    int red = m.Define("red", {{0.96f, 0.30f, 0.32f, 1.0f}});
    int stone = m.Define("stone", {{0.86f, 0.84f, 0.92f, 1.0f}});
    int roof = m.Define("roof", {{0.98f, 0.46f, 0.26f, 1.0f}});
    int gold = m.Define("gold", {{1.0f, 0.80f, 0.18f, 1.0f}, {0.15f, 0.10f, 0.0f}});
    // The trailing true makes the material transparent, so the gates are blended over what lies
    // behind them; the alpha of 0.45 lets a little over half of that through.
    int glass = m.Define("gate", {{0.35f, 0.85f, 1.0f, 0.45f}, {0.05f, 0.12f, 0.15f}, true});

    // Casting a shadow is off unless asked for, so the ground, road, roofs and gates add no blobs.
    auto add = [&](MeshId mesh, int material, glm::mat4 model, bool shadow = false) {
        MeshInstance instance;
        instance.mesh = mesh;
        instance.material = material;
        instance.model = model;
        instance.castsShadow = shadow;
        frame.instances.push_back(instance);
    };
    add(MeshId::Plane, grass, Place({0, 0, -40}, {8, 1, 12}));
    // A slab 0.02 high centred at y 0.01 has its top at 0.02, just above the grass plane at y 0,
    // so the two surfaces do not fight for the same depth.
    add(MeshId::Box, road, Place({0, 0.01f, -40}, {5.2f, 0.02f, 100}));
    // A crowd of 300 units marching up the road.
    for (int i = 0; i < 300; ++i) {
        // Fifteen units to a row and, by the integer division below, twenty rows: x runs from -2.2
        // to 2.0, inside the road's half width of 2.6, and z from 4.0 back to -4.55. Unit 17, for
        // example, stands third in the second row at x -1.6, z 3.55.
        float x = -2.2f + 0.3f * static_cast<float>(i % 15);
        float z = 4.0f - 0.45f * static_cast<float>(i / 15);
        float bob = 0.05f * std::sin(static_cast<float>(i) * 1.7f);
        // Every seventh unit is red, so two materials are mixed through one crowd of the same
        // mesh, and the growing yaw gives the units different facings to shade.
        add(MeshId::Box, i % 7 == 0 ? red : blue, Place({x, 0.2f + bob, z}, glm::vec3(0.22f, 0.4f, 0.22f), 0.3f * i),
            true);
    }
    // Forts: towers with cones, the near one and more fading into the fog.
    for (float z : {-14.0f, -45.0f, -80.0f}) {
        for (int side : {-1, 1}) {
            add(MeshId::Cylinder, stone, Place({side * 3.2f, 1.5f, z + 2.0f}, {1.4f, 1.5f, 1.4f}), true);
            add(MeshId::Cone, roof, Place({side * 3.2f, 3.6f, z + 2.0f}, {1.8f, 1.2f, 1.8f}));
        }
        add(MeshId::Box, stone, Place({0, 1.0f, z}, {5.0f, 2.0f, 1.2f}), true);
    }
    for (int i = 0; i < 12; ++i) {
        // Even and odd numbers take opposite sides, and the integer i / 2 gives both of a pair the
        // same depth: 4 and 5 both stand at z -16, one at x -5.5 and the other at 5.5.
        float side = i % 2 == 0 ? -1.0f : 1.0f;
        add(MeshId::Cone, grass, Place({side * 5.5f, 1.2f, 2.0f - 9.0f * static_cast<float>(i / 2)}, {1.6f, 2.4f, 1.6f}), true);
    }
    add(MeshId::Sphere, gold, Place({-1.5f, 1.4f, 1.5f}, glm::vec3(0.8f)), true);
    add(MeshId::Torus, gold, glm::rotate(Place({1.6f, 1.2f, 1.0f}, glm::vec3(1.2f)), 1.2f, glm::vec3(1, 0, 0)), true);
    add(MeshId::Capsule, red, Place({2.6f, 1.0f, 3.0f}, glm::vec3(0.6f)), true);
    // Two multiplier gates across the road, glassy.
    add(MeshId::Box, glass, Place({-1.3f, 1.0f, -4.0f}, {2.4f, 2.0f, 0.15f}));
    add(MeshId::Box, glass, Place({1.3f, 1.0f, -4.0f}, {2.4f, 2.0f, 0.15f}));

    for (int i = 0; i < 80; ++i) {
        // Steps of 2.4 radians spread neighbours around the circle, while the remainders by 5, 23
        // and 4 vary width, height and depth, so the confetti looks scattered yet stays the same
        // on each run.
        float a = static_cast<float>(i) * 2.4f;
        Particle p;
        p.position = {0.6f * std::cos(a) * (1 + i % 5), 2.0f + 0.05f * (i % 23), -2.0f + 0.4f * std::sin(a) * (i % 4)};
        p.size = 0.12f;
        const glm::vec4 colours[] = {{1, 0.3f, 0.4f, 1}, {1, 0.85f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}, {0.6f, 1, 0.4f, 1}};
        p.colour = colours[i % 4];
        p.rotation = a;
        frame.particles.push_back(p);
    }

    WorldLabel x3;
    x3.text = "X3";
    x3.position = {-1.3f, 2.4f, -4.0f};
    x3.worldHeight = 0.9f;
    x3.outlineWidth = 3.0f;
    x3.outlineColour = {0.1f, 0.2f, 0.45f, 1.0f};
    frame.labels.push_back(x3);
    // The later labels start as copies of the first, so only what differs is set; a change to the
    // outline width above reaches all three.
    WorldLabel plus = x3;
    plus.text = "+20";
    plus.position.x = 1.3f;
    frame.labels.push_back(plus);
    WorldLabel power = x3;
    power.text = "150";
    power.position = {0, 3.6f, -13.5f};
    power.worldHeight = 1.0f;
    power.outlineColour = {0.55f, 0.1f, 0.1f, 1.0f};
    frame.labels.push_back(power);

    // Canvas coordinates start at the bottom-left, so items for the top of the screen are placed
    // down from h and the buttons up from 0.
    const float w = static_cast<float>(frame.camera.viewport.x);
    const float h = static_cast<float>(frame.camera.viewport.y);
    auto image = [&](PixelRect r, glm::vec4 colour, ImageShape shape, float radius = 0.0f) {
        CanvasImage item;
        item.rect = r;
        item.colour = colour;
        item.shape = shape;
        item.cornerRadius = radius;
        frame.canvas.push_back(item);
        // Hands back the item as it lies in the canvas list, for fields the parameters do not
        // cover. Write to it before adding another item, since growing the list may move its
        // elements.
        return &std::get<CanvasImage>(frame.canvas.back());
    };
    auto text = [&](std::string s, PixelRect r, float size, TextAlign align, glm::vec4 colour = glm::vec4(1)) {
        CanvasText item;
        item.text = std::move(s);
        item.rect = r;
        item.pixelSize = size;
        item.align = align;
        item.colour = colour;
        item.outlineWidth = 2.5f;
        item.outlineColour = {0.1f, 0.15f, 0.3f, 0.9f};
        frame.canvas.push_back(item);
    };
    // Currency pills at the top.
    image({20, h - 76, 190, 52}, {0.08f, 0.12f, 0.25f, 0.55f}, ImageShape::RoundedRectangle, 26);
    image({24, h - 72, 44, 44}, {1.0f, 0.78f, 0.16f, 1}, ImageShape::Coin);
    text("12,480", {76, h - 76, 120, 52}, 30, TextAlign::Left);
    image({w - 210, h - 76, 190, 52}, {0.08f, 0.12f, 0.25f, 0.55f}, ImageShape::RoundedRectangle, 26);
    image({w - 206, h - 72, 44, 44}, {0.35f, 0.8f, 1.0f, 1}, ImageShape::Diamond);
    text("75", {w - 150, h - 76, 120, 52}, 30, TextAlign::Left);
    // Level progress.
    image({70, h - 132, w - 140, 26}, {0.08f, 0.12f, 0.25f, 0.45f}, ImageShape::RoundedRectangle, 13);
    // The bar is inset by 4 pixels on each side of the track drawn before it: 18 high in 26, and
    // 148 taken off the width instead of 140. Both radii are half the height, which makes the ends
    // round.
    CanvasImage* progress = image({74, h - 128, w - 148, 18}, {0.45f, 0.95f, 0.35f, 1}, ImageShape::RoundedRectangle, 9);
    progress->fillAmount = 0.62f;
    text("LEVEL 7", {0, h - 180, w, 40}, 26, TextAlign::Centre);
    // Upgrade buttons at the bottom.
    for (int i = 0; i < 3; ++i) {
        // Three equal columns between margins of 30. On a 540 wide screen each is 160, so they
        // start at 30, 190 and 350, and a button is 148 wide after 6 are left free on either side.
        // The icon is centred by going to the column's middle and back by half its 52 pixels.
        float x = 30 + static_cast<float>(i) * (w - 60) / 3.0f;
        image({x + 6, 40, (w - 60) / 3.0f - 12, 120}, {1, 1, 1, 0.92f}, ImageShape::RoundedRectangle, 22);
        const ImageShape icons[] = {ImageShape::Arrow, ImageShape::Lock, ImageShape::Tick};
        const glm::vec4 colours[] = {{0.3f, 0.75f, 0.3f, 1}, {0.55f, 0.58f, 0.68f, 1}, {0.25f, 0.7f, 1.0f, 1}};
        image({x + (w - 60) / 6.0f - 26, 96, 52, 52}, colours[i], icons[i]);
        text(i == 1 ? "LOCKED" : "UPGRADE", {x + 6, 50, (w - 60) / 3.0f - 12, 40}, 20, TextAlign::Centre,
             colours[i]);
    }
    image({w - 74, h - 250, 54, 54}, {0.9f, 0.92f, 1.0f, 1}, ImageShape::Gear);
    CanvasImage* timer = image({20, h - 250, 54, 54}, {1.0f, 0.55f, 0.25f, 1}, ImageShape::Circle);
    timer->fillAmount = 0.7f;
    timer->fillMethod = FillMethod::Radial;
    text("TAP TO SHOOT", {0, 200, w, 50}, 40, TextAlign::Centre);
    return frame;
}

// Packs each pixel's three bytes into one integer, so equal colours fall together in the set. The
// bound on i + 2 keeps whole pixels only, and an image that failed to load has no bytes and counts
// 0.
int DistinctColours(const Image& image) {
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        colours.insert(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
    }
    return static_cast<int>(colours.size());
}

TEST_F(RenderTest, GameLikeFrameIsWrittenAsAPngWithRealContent) {
    FrameDesc frame = GameLikeFrame(Frame());
    LogCapture log;
    const std::string path = test::TempPng("fortfall_render_scene");
    // A picture left from an earlier run must not pass for this one; removing a file that is not
    // there is no error.
    std::filesystem::remove(path);
    renderer->Render(frame);
    ASSERT_TRUE(ReadPixelsToPng(path));
    // The message is evaluated only when the check fails, and then there is at least one line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    Image image = test::LoadPng(path);
    ASSERT_EQ(image.width, frame.camera.viewport.x);
    ASSERT_EQ(image.height, frame.camera.viewport.y);
    // A blank frame has one colour and flat unshaded shapes only a few; shading, fog, blending and
    // smoothed edges together must give more than 500.
    EXPECT_GT(DistinctColours(image), 500) << "the frame looks blank or flat: " << path;
    // The crowd, gates and HUD each drew; nothing grew with the 300 units.
    EXPECT_LE(renderer->DrawCalls(), 16);
}

TEST_F(RenderTest, DrawCallsStayTheSameForAHundredAndTwoThousandInstances) {
    // Each index adds an opaque box, a transparent sphere in the same place and a particle. The
    // sphere is copied after castsShadow is set, so both cast shadows, and twenty times the count
    // changes how much is drawn but not how many kinds of thing.
    auto callsFor = [&](int count) {
        FrameDesc frame = Frame();
        int blue = frame.materials.Define("blue", {{0.2f, 0.5f, 1.0f, 1.0f}});
        int glass = frame.materials.Define("glass", {{1.0f, 1.0f, 1.0f, 0.5f}, {}, true});
        for (int i = 0; i < count; ++i) {
            MeshInstance unit;
            unit.material = blue;
            unit.model = Place({static_cast<float>(i % 50) * 0.2f - 5.0f, 0.2f, -static_cast<float>(i / 50) * 0.3f},
                               glm::vec3(0.15f));
            unit.castsShadow = true;
            frame.instances.push_back(unit);
            MeshInstance bubble = unit;
            bubble.mesh = MeshId::Sphere;
            bubble.material = glass;
            frame.instances.push_back(bubble);
            // The fourth column of the model matrix is its translation, so the particle sits at
            // the unit's centre.
            frame.particles.push_back({glm::vec3(unit.model[3]), 0.05f, glm::vec4(1.0f), 0.0f});
        }
        renderer->Render(frame);
        return renderer->DrawCalls();
    };
    const int few = callsFor(100);
    const int many = callsFor(2000);
    // Opaque boxes, transparent spheres, their shadows and the particles: one call each.
    EXPECT_EQ(few, 4);
    // Checked against the small frame as well as the fixed number above, so a failure tells growth
    // with the instance count apart from a changed number of passes.
    EXPECT_EQ(many, few);
}

// One way of filling an image and what must come of it. The share is given apart from the amount
// so that the expected coverage is stated, not taken from the input. The filled point is ignored
// when the share is 0 and the empty point when it is 1, so those cases leave them as {}.
struct FillCase {
    const char* name;
    FillMethod method;
    float amount;
    float share;  // of the rect
    // A point (fractions of the rect, from its bottom-left) that must be filled, and one that must not.
    glm::vec2 filled, empty;
};

// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class FillTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

// Sums the green channel over the rect and compares it with the expected share, then probes one
// point on either side of the edge. The sum alone would accept the right amount filled from the
// wrong end; the points alone would accept a wrong amount.
TEST_P(FillTest, FillAmountCoversItsShareOfTheRect) {
    const FillCase& c = GetParam();
    FrameDesc frame = Frame();
    Unlit(frame);
    CanvasImage image;
    image.rect = {100, 300, 200, 160};
    image.fillAmount = c.amount;
    image.fillMethod = c.method;
    frame.canvas.push_back(image);
    Image shot = RenderAndRead(frame, std::string("fortfall_fill_") + c.name);
    ASSERT_FALSE(shot.rgb.empty());
    // Brightness is added as a fraction, so a smoothed edge pixel counts in part. The rect has
    // 32,000 pixels and the tolerance of 0.01 allows 320 of them.
    double covered = 0.0;
    int outside = 0;
    // The scan goes 10 pixels past the rect on each side, so that drawing beyond it is noticed as
    // well.
    for (int y = 290; y < 470; ++y) {
        for (int x = 90; x < 310; ++x) {
            double v = shot.At(x, y).g / 255.0;
            bool inRect = x >= 100 && x < 300 && y >= 300 && y < 460;
            if (inRect) covered += v;
            else if (v > 0.0) ++outside;
        }
    }
    EXPECT_NEAR(covered / (200.0 * 160.0), c.share, 0.01);
    EXPECT_EQ(outside, 0) << "pixels drawn outside the rect";
    // Turns fractions of the rect into a canvas pixel: {0.25, 0.5} becomes (150, 380).
    auto at = [&](glm::vec2 f) { return shot.At(100 + static_cast<int>(f.x * 200), 300 + static_cast<int>(f.y * 160)); };
    if (c.share > 0.0f) {
        EXPECT_EQ(at(c.filled).g, 255);
    }
    if (c.share < 1.0f) {
        EXPECT_EQ(at(c.empty).g, 0);
    }
}

// The radial cases stop at whole quarters, where the share equals the amount although the rect is
// wider than it is high. The last argument makes the case names part of the test names, so they
// must be unique and hold only letters, digits and underscores; they name the PNG files too.
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(FillCase{"horizontal_half", FillMethod::Horizontal, 0.5f, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
                      FillCase{"horizontal_quarter", FillMethod::Horizontal, 0.25f, 0.25f, {0.1f, 0.9f}, {0.3f, 0.5f}},
                      FillCase{"horizontal_none", FillMethod::Horizontal, 0.0f, 0.0f, {}, {0.01f, 0.5f}},
                      FillCase{"horizontal_full", FillMethod::Horizontal, 1.0f, 1.0f, {0.99f, 0.5f}, {}},
                      // Clockwise from twelve o'clock: a quarter is the top-right quadrant.
                      FillCase{"radial_quarter", FillMethod::Radial, 0.25f, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
                      FillCase{"radial_half", FillMethod::Radial, 0.5f, 0.5f, {0.75f, 0.25f}, {0.25f, 0.25f}},
                      FillCase{"radial_three_quarters", FillMethod::Radial, 0.75f, 0.75f, {0.25f, 0.25f},
                               {0.25f, 0.75f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, CanvasOriginIsBottomLeftAndThePngTopRowIsTheScreenTop) {
    FrameDesc frame = Frame();
    Unlit(frame);
    const float w = static_cast<float>(frame.camera.viewport.x);
    const float h = static_cast<float>(frame.camera.viewport.y);
    CanvasImage bottom;
    bottom.rect = {0, 0, w, 100};
    bottom.colour = {1, 0, 0, 1};
    // The two bands differ in colour and height on the screen, so a picture flipped on its way to
    // the file fails both checks below.
    CanvasImage top = bottom;
    top.rect = {0, h - 100, w, 100};
    top.colour = {0, 0, 1, 1};
    frame.canvas = {bottom, top};
    Image shot = RenderAndRead(frame, "fortfall_orientation");
    ASSERT_FALSE(shot.rgb.empty());
    // The PNG's first bytes are its top-left pixel.
    EXPECT_EQ(glm::ivec3(shot.rgb[0], shot.rgb[1], shot.rgb[2]), glm::ivec3(0, 0, 255));
    EXPECT_EQ(shot.At(10, 10), glm::ivec3(255, 0, 0));
}

TEST_F(RenderTest, AGameScreenInsideTheDrawableDrawsBetweenBarsInItsOwnPixels) {
    FrameDesc frame = Frame();
    Unlit(frame);
    // A 3:4 screen standing in the middle of the 540 x 960 drawable's lower half.
    frame.camera.surface = context->DrawableSize();
    // The game screen covers x 90 to 449 and y 100 to 579 of the drawable. The surround colour is
    // expected outside that area and the clear colour inside it, where nothing is drawn.
    frame.camera.origin = {90, 100};
    frame.camera.viewport = {360, 480};
    frame.camera.clearColour = {0, 1, 0, 1};
    frame.camera.surroundColour = {0, 0, 1, 1};
    CanvasImage corner;
    // Moved by the origin, this covers x 60 to 129 and y 100 to 139 of the drawable. Pixel (110,
    // 120) is inside the game screen and must be red, while (80, 120) is left of x 90 and must
    // stay the bar's blue.
    corner.rect = {-30, 0, 70, 40};  // over the game screen's own bottom-left corner, and past it
    corner.colour = {1, 0, 0, 1};
    frame.canvas = {corner};
    Image shot = RenderAndRead(frame, "fortfall_framed");
    ASSERT_FALSE(shot.rgb.empty());
    EXPECT_EQ(shot.At(20, 500), glm::ivec3(0, 0, 255)) << "the bar beside it";
    EXPECT_EQ(shot.At(270, 50), glm::ivec3(0, 0, 255)) << "the bar below it";
    EXPECT_EQ(shot.At(270, 900), glm::ivec3(0, 0, 255)) << "the bar above it";
    EXPECT_EQ(shot.At(270, 400), glm::ivec3(0, 255, 0)) << "the game's own sky";
    EXPECT_EQ(shot.At(110, 120), glm::ivec3(255, 0, 0)) << "canvas pixels start at its corner";
    EXPECT_EQ(shot.At(80, 120), glm::ivec3(0, 0, 255)) << "and the canvas is clipped to it";
}

TEST_F(RenderTest, TransparentInstancesBlendFarToNearWhateverTheListOrder) {
    FrameDesc frame = Frame();
    Unlit(frame);
    frame.camera.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    // One group of two tinted sheets (the order inside the group matters) in front of a sheet of
    // another material (the order between groups matters), listed in the worst order.
    int glass = frame.materials.Define("glass", {{1, 1, 1, 0.5f}, {}, true});
    int blue = frame.materials.Define("blue", {{0, 0, 1, 0.5f}, {}, true});
    auto sheet = [&](float z, int material, glm::vec4 tint) {
        MeshInstance instance;
        instance.material = material;
        instance.model = Place({0, 0, z}, {3, 3, 0.01f});
        instance.tint = tint;
        frame.instances.push_back(instance);
    };
    // Listed nearest, farthest, middle. The glass material is white, so the tints alone colour its
    // two sheets.
    sheet(2.0f, glass, {0, 1, 0, 1});
    sheet(-2.0f, blue, glm::vec4(1.0f));
    sheet(0.0f, glass, {1, 0, 0, 1});
    Image shot = RenderAndRead(frame, "fortfall_transparency");
    ASSERT_FALSE(shot.rgb.empty());
    glm::vec3 c(0.0f);
    // Repeats the blend by hand from the farthest layer on black, each at half strength: (0, 0,
    // 0.5), then (0.5, 0, 0.25), then (0.25, 0.5, 0.125), which is about (64, 128, 32) in bytes.
    // The nearest sheet, green, must weigh most.
    for (glm::vec3 layer : {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)}) c = 0.5f * layer + 0.5f * c;
    glm::ivec3 expected = glm::ivec3(glm::round(c * 255.0f));
    glm::ivec3 centre = shot.At(shot.width / 2, shot.height / 2);
    EXPECT_TRUE(Near(centre, expected, 3)) << "centre " << centre.x << "," << centre.y << "," << centre.z;
}

TEST_F(RenderTest, AnInstanceCutAtAHeightShowsWhatIsBehindItBelowTheCut) {
    FrameDesc frame = Frame();
    Unlit(frame);
    frame.camera.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    // A dark cover over a red box, as a castle part's overlay covers its look: cut at y 0.5, the red shows
    // below the cut and the cover above it; a cut that is not finite leaves the cover whole.
    int red = frame.materials.Define("red", {{1, 0, 0, 1}});
    int dark = frame.materials.Define("dark", {{0, 0, 1, 1}});
    MeshInstance look;
    look.material = red;
    look.model = Place({-1.5f, 0, 0}, {1.0f, 3.0f, 1.0f});
    MeshInstance cover = look;
    cover.material = dark;
    // The cover's front face is at z 0.65, before the red box's at 0.5, so red can be seen only
    // where the cover is cut away.
    cover.model = Place({-1.5f, 0, 0.6f}, {1.0f, 3.0f, 0.1f});
    cover.clipBelowY = 0.5f;
    MeshInstance whole = cover;
    whole.model = Place({1.5f, 0, 0.6f}, {1.0f, 3.0f, 0.1f});
    // Everything else is copied from the cut cover, so the cut height is the only reason for this
    // one to differ below y 0.5.
    whole.clipBelowY = std::numeric_limits<float>::quiet_NaN();
    frame.instances = {look, cover, whole};
    Image shot = RenderAndRead(frame, "fortfall_clip_below");
    ASSERT_FALSE(shot.rgb.empty());
    auto pixelOf = [&](glm::vec3 world) {
        auto p = WorldToScreen(frame.camera, world);
        // A point that does not project gives a colour no pixel can have, so the comparison fails
        // instead of an empty result being read.
        return p ? shot.At(static_cast<int>(p->pixel.x), static_cast<int>(p->pixel.y)) : glm::ivec3(-1);
    };
    EXPECT_TRUE(Near(pixelOf({-1.5f, 1.0f, 0.7f}), glm::ivec3(0, 0, 255), 2));
    EXPECT_TRUE(Near(pixelOf({-1.5f, -1.0f, 0.7f}), glm::ivec3(255, 0, 0), 2));
    EXPECT_TRUE(Near(pixelOf({1.5f, -1.0f, 0.7f}), glm::ivec3(0, 0, 255), 2));
}

TEST_F(RenderTest, LightShadesFacesAndFogTakesDistantObjects) {
    FrameDesc frame = Frame();
    frame.camera.clearColour = {0, 0, 0, 1};
    frame.camera.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    LightingDesc& l = frame.lighting;
    l.direction = {0, 0, -1};  // shining straight into the screen: faces towards the camera get it all
    l.colour = glm::vec3(1.0f);
    l.intensity = 0.5f;
    // With sky and ground alike the ambient part is the same whichever way a face points, leaving
    // the light's angle as the only difference.
    l.skyAmbient = l.groundAmbient = glm::vec3(0.3f);
    l.fogColour = {0.0f, 1.0f, 0.0f};
    l.fogStart = 20.0f;
    l.fogEnd = 40.0f;
    int grey = frame.materials.Define("grey", {{0.8f, 0.8f, 0.8f, 1.0f}});
    MeshInstance nearBox;
    nearBox.material = grey;
    nearBox.model = Place({-1.5f, 0, 0}, glm::vec3(1.0f), glm::radians(45.0f));
    MeshInstance farBox = nearBox;
    // Its front face is at z -56, 66 units from the camera and well past fogEnd at 40, while the
    // near box is about 10 away, short of fogStart at 20.
    farBox.model = Place({6.0f, 0, -60.0f}, glm::vec3(8.0f));
    frame.instances = {nearBox, farBox};
    Image shot = RenderAndRead(frame, "fortfall_light_fog");
    ASSERT_FALSE(shot.rgb.empty());

    auto pixelOf = [&](glm::vec3 world) {
        auto p = WorldToScreen(frame.camera, world);
        // At does not check its bounds, so a point off the picture is reported here and never
        // looked up.
        bool onScreen = p && p->pixel.x >= 0 && p->pixel.y >= 0 && p->pixel.x < shot.width && p->pixel.y < shot.height;
        EXPECT_TRUE(onScreen);
        return onScreen ? shot.At(static_cast<int>(p->pixel.x), static_cast<int>(p->pixel.y)) : glm::ivec3(-1);
    };
    // The box is turned 45 degrees: both visible faces get cos 45 of the light.
    const int lit = static_cast<int>(std::round(0.8f * (0.3f + 0.5f * std::sqrt(0.5f)) * 255.0f));
    // The turned box points an edge at the camera; 0.2 to the left of it the sample falls on one
    // face, clear of the edge.
    glm::ivec3 face = pixelOf({-1.5f - 0.2f, 0.0f, 0.4f});
    EXPECT_TRUE(Near(face, glm::ivec3(lit), 3)) << face.x << "," << face.y << "," << face.z;
    glm::ivec3 far = pixelOf({6.0f, 0.0f, -56.0f});
    EXPECT_TRUE(Near(far, glm::ivec3(0, 255, 0), 2)) << "beyond fogEnd only the fog colour is left";
}

TEST_F(RenderTest, BlobShadowDarkensTheGroundUnderFlaggedInstancesOnly) {
    FrameDesc frame = Frame();
    Unlit(frame);
    int ground = frame.materials.Define("ground", {{0.9f, 0.9f, 0.9f, 1.0f}});
    int ball = frame.materials.Define("ball", {{1.0f, 0.2f, 0.2f, 1.0f}});
    MeshInstance plane;
    plane.mesh = MeshId::Plane;
    plane.material = ground;
    MeshInstance floating;
    floating.mesh = MeshId::Sphere;
    floating.material = ball;
    // Raised to 1.5 the ball does not hide the origin from the camera at (0, 9, 13), so the ground
    // right under it can be sampled.
    floating.model = Place({0, 1.5f, 0});
    frame.instances = {plane, floating};
    // Renders the same frame with only the ball's flag changed and returns two pixels: the ground
    // under the ball and a point 3 units to the side, which the shadow must not reach.
    auto groundUnderBall = [&](bool shadow, const char* name) {
        frame.instances[1].castsShadow = shadow;
        Image shot = RenderAndRead(frame, name);
        auto p = WorldToScreen(frame.camera, {0, 0, 0});
        auto q = WorldToScreen(frame.camera, {3, 0, 0});
        return std::pair{shot.At(static_cast<int>(p->pixel.x), static_cast<int>(p->pixel.y)),
                         shot.At(static_cast<int>(q->pixel.x), static_cast<int>(q->pixel.y))};
    };
    auto [plain, plainAside] = groundUnderBall(false, "fortfall_shadow_off");
    auto [shaded, shadedAside] = groundUnderBall(true, "fortfall_shadow_on");
    // Unlit ground of 0.9 is 229.5 in bytes, hence 230. The shadow must take off more than 30 of
    // that, even though Unlit has set the light's intensity to 0.
    EXPECT_TRUE(Near(plain, glm::ivec3(230), 2));
    EXPECT_LT(shaded.x, plain.x - 30) << "no shadow under the ball";
    EXPECT_EQ(shadedAside, plainAside) << "the shadow reaches too far";
}

TEST_F(RenderTest, WorldLabelIsCentredOnItsProjectedPointAndHiddenBehindTheCamera) {
    FrameDesc frame = Frame();
    Unlit(frame);
    WorldLabel label;
    label.text = "88";
    label.position = {1.0f, 2.0f, -3.0f};
    label.pixelHeight = 48.0f;
    frame.labels = {label};
    Image shot = RenderAndRead(frame, "fortfall_label");
    ASSERT_FALSE(shot.rgb.empty());
    // Starts as an inside-out box that the first bright pixel turns into a real one. If x1 is
    // still -1 after the scan, no text was drawn.
    int x0 = shot.width, x1 = -1, y0 = shot.height, y1 = -1;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.At(x, y).r < 128) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    ASSERT_GE(x1, 0) << "label not drawn";
    auto p = WorldToScreen(frame.camera, label.position);
    EXPECT_NEAR((x0 + x1) / 2.0f, p->pixel.x, 3.0f);
    EXPECT_NEAR((y0 + y1) / 2.0f, p->pixel.y, 3.0f);
    EXPECT_NEAR(static_cast<float>(y1 - y0), 48.0f * 0.7f, 6.0f) << "digits are about cap height tall";

    // Perspective division would mirror a point behind the camera back onto the screen, so it has
    // to be dropped before that. The frame holds nothing else, so no draw call may remain.
    frame.labels[0].position = {0.0f, 12.0f, 20.0f};  // behind the camera
    renderer->Render(frame);
    EXPECT_EQ(renderer->DrawCalls(), 0);
}

TEST_F(RenderTest, BadInstancesAreSkippedWithOneErrorLineNotOnePerFrame) {
    FrameDesc frame = Frame();
    int blue = frame.materials.Define("blue", {{0.2f, 0.5f, 1.0f, 1.0f}});
    MeshInstance good;
    good.material = blue;
    MeshInstance noMaterial = good;
    noMaterial.material = 7;
    MeshInstance noMesh = good;
    noMesh.mesh = static_cast<MeshId>(42);
    // Asks for a shadow as well: the single draw call expected below shows that a skipped instance
    // leaves no shadow behind.
    noMesh.castsShadow = true;
    frame.instances = {noMaterial, good, noMesh, noMaterial};
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        renderer->Render(frame);
        EXPECT_EQ(renderer->DrawCalls(), 1) << "the good instance is still drawn";
    }
    // Three frames with two kinds of fault share one line, which has to name both.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("no material 7"), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("unknown mesh id 42"), std::string::npos) << log.Errors()[0];

    // More of the same fault is not news; a clean frame and then the fault again is.
    frame.instances.push_back(noMaterial);
    renderer->Render(frame);
    EXPECT_EQ(log.Errors().size(), 1u);
    // A frame without faults makes the next one news again, so the same bad material brings the
    // second line.
    frame.instances = {good};
    renderer->Render(frame);
    frame.instances.push_back(noMaterial);
    renderer->Render(frame);
    EXPECT_EQ(log.Errors().size(), 2u);

    // A viewport without width draws nothing and adds one line of its own; the bad material still
    // in the list is an old fault by now and adds none.
    frame.camera.viewport = {0, 960};
    renderer->Render(frame);
    EXPECT_EQ(renderer->DrawCalls(), 0);
    EXPECT_EQ(log.Errors().size(), 3u);
}

TEST_F(RenderTest, MissingFontIsOneErrorLineAndTextIsLeftOut) {
    // Made before the renderer, because the missing font is reported while it is set up.
    LogCapture log;
    Renderer noFont(RendererOptions{"/nonexistent/Quicksand-Bold.ttf"});
    ASSERT_TRUE(noFont.Init()) << "the renderer works without text";
    EXPECT_FALSE(noFont.TextAvailable());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("/nonexistent/Quicksand-Bold.ttf"), std::string::npos);

    FrameDesc frame = Frame();
    Unlit(frame);
    CanvasText text;
    text.text = "999";
    text.rect = {0, 0, 540, 960};
    CanvasImage image;
    image.rect = {10, 10, 50, 50};
    // Text comes first in the canvas and a world label is added too, so the image must be drawn in
    // spite of both being left out.
    frame.canvas = {text, image};
    frame.labels.push_back({"X3", glm::vec3(0.0f)});
    noFont.Render(frame);
    EXPECT_EQ(noFont.DrawCalls(), 1) << "the image is still drawn";
    EXPECT_EQ(noFont.MeasureText("999", 30.0f), glm::vec2(0.0f));
    // Drawing and measuring text without a font stay silent; the line from the start is the only
    // one.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RenderTest, ScreenshotToAnUnwritablePathFailsWithOneErrorLine) {
    renderer->Render(Frame());
    // Starts after the frame is drawn, so only the failed write is counted.
    LogCapture log;
    EXPECT_FALSE(ReadPixelsToPng("/nonexistent-dir/shot.png"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace ff
