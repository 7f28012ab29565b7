/*
 * Checks how InputState turns raw pointer and key events into what a game reads in a frame. Held
 * and position are states that last across frames, while the down and up edges, the movement and
 * the pressed keys belong to one frame and are cleared by BeginFrame. Events sent after a
 * BeginFrame therefore count for that frame until the next one, and the tests follow that order.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace ff {
namespace {

// These are independent flags: down and up say what happened during the frame, held says how
// things stand now, so all three can be true together.
struct Edges {
    bool held, down, up;
};

void ExpectEdges(const InputState& in, Edges e, const char* when) {
    EXPECT_EQ(in.PointerHeld(), e.held) << when;
    EXPECT_EQ(in.PointerDown(), e.down) << when;
    EXPECT_EQ(in.PointerUp(), e.up) << when;
}

TEST(InputState, PressHoldReleaseAcrossFrames) {
    InputState in;
    in.BeginFrame();
    ExpectEdges(in, {false, false, false}, "idle");

    in.PointerPressed(100, 200);
    ExpectEdges(in, {true, true, false}, "frame of the press");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(100, 200));

    in.BeginFrame();
    ExpectEdges(in, {true, false, false}, "held frame");
    in.PointerMoved(110, 205);
    EXPECT_EQ(in.PointerPosition(), glm::vec2(110, 205));

    in.BeginFrame();
    // The release brings its own position, so the pointer reaches 112 without a separate move.
    in.PointerReleased(112, 205);
    ExpectEdges(in, {false, false, true}, "frame of the release");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(112, 205));

    in.BeginFrame();
    ExpectEdges(in, {false, false, false}, "after the release");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(112, 205)) << "position stays where the finger left";
}

TEST(InputState, TapWithinOneFrameShowsBothEdges) {
    InputState in;
    in.BeginFrame();
    in.PointerPressed(10, 10);
    in.PointerReleased(10, 10);
    ExpectEdges(in, {false, true, true}, "tap frame");
    in.BeginFrame();
    ExpectEdges(in, {false, false, false}, "next frame");

    // Lifting and touching again in one frame: both edges, still held afterwards.
    in.PointerPressed(10, 10);
    // Clears the edge of the press just made, so the down seen below can only come from the second
    // touch.
    in.BeginFrame();
    in.PointerReleased(10, 10);
    in.PointerPressed(50, 50);
    ExpectEdges(in, {true, true, true}, "re-touch frame");
}

TEST(InputState, StrayEventsMakeNoEdges) {
    InputState in;
    in.BeginFrame();
    in.PointerReleased(5, 5);
    ExpectEdges(in, {false, false, false}, "release without press");

    in.PointerPressed(5, 5);
    in.BeginFrame();
    // A press while held is dropped entirely: it makes no edge and does not move the pointer to
    // 300.
    in.PointerPressed(300, 300);
    ExpectEdges(in, {true, false, false}, "second press while held");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(5, 5));
}

// The axis is pixels * 1080 / window width * 0.05. Two pixels in a 540 window are 4 canvas pixels,
// so 0.2; in a 2160 window they are 1 canvas pixel, so 0.05.
TEST(InputState, MouseXIsScaledToTheReferenceCanvas) {
    struct Case {
        int windowWidth;
        float dx;
        float expected;
    };
    const Case cases[] = {
        {540, 2.0f, 0.2f},     // the game's deliberate-drag case clears its 0.1 dead zone
        {1080, 2.0f, 0.1f},    // at reference width one window pixel is one canvas pixel
        {2160, 2.0f, 0.05f},   // the same pixel count is half the swipe on a wider window
        {540, -4.0f, -0.4f},   // leftwards is negative
        {540, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        InputState in;
        in.SetWindowSize(c.windowWidth, 960);
        in.PointerPressed(100, 100);
        in.BeginFrame();
        in.PointerMoved(100 + c.dx, 130);  // vertical movement does not feed "Mouse X"
        EXPECT_NEAR(in.Axis("Mouse X"), c.expected, 1e-6) << "width " << c.windowWidth << " dx " << c.dx;
    }
}

TEST(InputState, MouseXIsMeasuredAcrossTheGamesScreenWhenBarsStandBesideIt) {
    // A landscape window of 1280 shows a 540 px wide portrait game: a swipe across the game is a swipe
    // across the canvas, whatever the bars.
    InputState in;
    in.SetWindowSize(1280, 720);
    in.SetGameWidth(540.0f);
    in.PointerPressed(600, 300);
    in.BeginFrame();
    in.PointerMoved(602, 300);
    EXPECT_NEAR(in.Axis("Mouse X"), 0.2f, 1e-6);
    // Scaling happens when the axis is read, not when the move arrives: the same 2 pixels drop
    // from 0.2 to about 0.084 once the width falls back to 1280.
    in.SetGameWidth(0.0f);
    EXPECT_NEAR(in.Axis("Mouse X"), 2.0f * 1080.0f / 1280.0f * 0.05f, 1e-6) << "no game width: the window's";
}

TEST(InputState, AxisSumsTheFramesMovesAndClearsNextFrame) {
    InputState in;
    in.SetWindowSize(540, 960);
    in.PointerPressed(100, 100);
    in.BeginFrame();
    in.PointerMoved(103, 100);
    in.PointerMoved(101, 100);
    in.PointerReleased(104, 100);  // the lift point is part of the swipe
    // The steps are +3, -2 and +3, so 4 pixels in total. Only the net movement counts, not the
    // distance travelled.
    EXPECT_NEAR(in.Axis("Mouse X"), 0.4f, 1e-6);
    EXPECT_EQ(in.PointerDelta(), glm::vec2(4, 0));

    in.BeginFrame();
    EXPECT_EQ(in.Axis("Mouse X"), 0.0f);
    // A new touch elsewhere is a jump, not a swipe.
    in.PointerPressed(500, 100);
    // The pointer was left at 104, so counting the jump to 500 would read as a swipe of 396
    // pixels.
    EXPECT_EQ(in.Axis("Mouse X"), 0.0f);
}

TEST(InputState, BadWindowSizeAndUnknownAxisAreReported) {
    LogCapture log;
    InputState in;
    in.SetWindowSize(540, 960);
    in.SetWindowSize(0, 960);
    // The width is valid here, but one bad dimension refuses the whole call, and the earlier 540 x
    // 960 stays in force.
    in.SetWindowSize(540, -1);
    EXPECT_EQ(in.WindowWidth(), 540);
    EXPECT_EQ(in.WindowHeight(), 960);
    EXPECT_EQ(log.Errors().size(), 2u);

    // Drops the two size errors so the count below covers the axis alone.
    log.Clear();
    // No press comes first: movement feeds the axis whether or not the pointer is held.
    in.PointerMoved(50, 0);
    EXPECT_EQ(in.Axis("Mouse Z"), 0.0f);
    EXPECT_EQ(in.Axis("Mouse Z"), 0.0f);
    EXPECT_EQ(in.Axis("Mouse X"), 50.0f * 1080.0f / 540.0f * 0.05f);
    ASSERT_EQ(log.Errors().size(), 1u) << "an unknown axis read every frame is reported once";
    EXPECT_NE(log.Errors()[0].find("Mouse Z"), std::string::npos);
}

TEST(InputState, KeysGoDownForOneFrame) {
    InputState in;
    in.BeginFrame();
    in.KeyPressed(Key::B);
    in.KeyPressed(Key::Escape);
    in.KeyPressed(Key::Unknown);
    EXPECT_TRUE(in.KeyDown(Key::B));
    EXPECT_TRUE(in.KeyDown(Key::Escape));
    EXPECT_FALSE(in.KeyDown(Key::C));
    // Unknown was pressed above and still reads as up, so a key the engine cannot name never
    // triggers anything.
    EXPECT_FALSE(in.KeyDown(Key::Unknown));
    in.BeginFrame();
    EXPECT_FALSE(in.KeyDown(Key::B));
    EXPECT_FALSE(in.KeyDown(Key::Escape));
}

TEST(InputState, KeyNames) {
    struct Case {
        const char* name;
        Key key;
    };
    // Names match in either case but must match whole: a doubled letter, a shortened name with a
    // trailing space and an empty name give Unknown.
    const Case cases[] = {
        {"B", Key::B},          {"b", Key::B},           {"A", Key::A},          {"Z", Key::Z},
        {"0", Key::Num0},       {"9", Key::Num9},        {"Escape", Key::Escape}, {"escape", Key::Escape},
        {"Space", Key::Space},  {"Enter", Key::Enter},   {"Left", Key::Left},    {"", Key::Unknown},
        {"BB", Key::Unknown},   {"#", Key::Unknown},     {"Esc ", Key::Unknown}, {"F1", Key::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << "'" << c.name << "'";

    // Walks the enum by value, so it relies on the named keys being contiguous from A to Down. A
    // key added outside that range would not be covered.
    for (int k = static_cast<int>(Key::A); k <= static_cast<int>(Key::Down); ++k) {
        auto key = static_cast<Key>(k);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // The round trip would pass with any unique spelling, so this pins a digit's name to the bare
    // digit that scripts use.
    EXPECT_EQ(KeyName(Key::Num7), "7");
}

}  // namespace
}  // namespace ff
