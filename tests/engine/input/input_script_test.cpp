/*
 * Checks that a text script of timed input events is parsed into a list, or refused with an exact
 * message, and then fed into an InputState as game time passes. Each frame must call BeginFrame
 * before Feed, because BeginFrame clears the edges and movement that Feed then sets. Feed applies
 * the events that have fallen due since the last call, in file order, and does not repeat them.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <string>

namespace ff {
namespace {

// For scripts that are expected to be valid. A failure is recorded with the parser's message, and
// an empty script is returned so the caller can go on without reading an empty optional.
InputScript MustParse(std::string_view text) {
    std::string error;
    auto script = InputScript::Parse(text, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? *script : InputScript{};
}

TEST(InputScript, ParsesEveryEventKindCommentsAndBlankLines) {
    auto script = MustParse(
        "# a swipe then a key\n"
        "\n"
        "0.5 down 100 200\n"
        "  0.5\tmove 102.5 200   # trailing comment\r\n"
        "0.75 up\n"
        "1 key Escape\n"
        "2 key b\n"
        "   \n");
    const auto& e = script.Events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, InputScript::Kind::Down);
    EXPECT_EQ(e[0].time, 0.5);
    EXPECT_EQ(e[0].x, 100.0f);
    EXPECT_EQ(e[0].y, 200.0f);
    EXPECT_EQ(e[0].line, 3);
    EXPECT_EQ(e[1].kind, InputScript::Kind::Move);
    EXPECT_EQ(e[1].x, 102.5f);
    EXPECT_EQ(e[2].kind, InputScript::Kind::Up);
    EXPECT_EQ(e[3].key, Key::Escape);
    EXPECT_EQ(e[4].key, Key::B);
    EXPECT_FALSE(script.Finished());

    EXPECT_TRUE(MustParse("").Events().empty());
    EXPECT_TRUE(MustParse("# only a comment").Events().empty());
    // With no events there is nothing left to feed, so an empty script is finished before any
    // Feed.
    EXPECT_TRUE(MustParse("").Finished());
}

TEST(InputScript, BadLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The messages are compared whole, so their wording is part of what is tested. Some rows hold
    // text that a number parser could accept but the script must not: nan and inf as times, and
    // 1e300, which is too large for a float position. Event names are case sensitive, unlike key
    // names.
    const Case cases[] = {
        {"abc down 1 2", "line 1: expected a time in seconds, got 'abc'"},
        {"# header\n\n1.5s down 1 2", "line 3: expected a time in seconds, got '1.5s'"},
        {"nan up", "line 1: expected a time in seconds, got 'nan'"},
        {"inf up", "line 1: expected a time in seconds, got 'inf'"},
        {"-1 up", "line 1: expected a time of 0 seconds or later, got '-1'"},
        {"1", "line 1: expected an event (down, move, up or key) after the time"},
        {"1 jump 3 4", "line 1: expected an event (down, move, up or key), got 'jump'"},
        {"1 DOWN 3 4", "line 1: expected an event (down, move, up or key), got 'DOWN'"},
        {"1 frame", "line 1: expected 'frame <seconds>' with one frame length"},
        {"1 frame 0", "line 1: expected a frame length from 0 to 1 s, got '0'"},
        {"1 frame 2.5", "line 1: expected a frame length from 0 to 1 s, got '2.5'"},
        {"1 down 3", "line 1: expected 'down <x> <y>' with two numbers, got 1 argument"},
        {"1 move", "line 1: expected 'move <x> <y>' with two numbers, got 0 arguments"},
        {"1 move 1 2 3", "line 1: expected 'move <x> <y>' with two numbers, got 3 arguments"},
        {"1 down x 4", "line 1: expected an x position in pixels, got 'x'"},
        {"1 down 3 4px", "line 1: expected a y position in pixels, got '4px'"},
        {"1 down 3 1e300", "line 1: expected a y position in pixels, got '1e300'"},
        {"1 up 3 4", "line 1: expected nothing after 'up', got '3'"},
        {"1 key", "line 1: expected 'key <Name>' with one key name"},
        {"1 key Page Down", "line 1: expected 'key <Name>' with one key name"},
        {"1 key F13",
         "line 1: expected a key name (A-Z, 0-9, Escape, Space, Enter, Tab, Backspace, Left, Right, Up, "
         "Down), got 'F13'"},
        {"1 up\n2 up\n1.5 up",
         "line 3: expected a time of 2 or later (events must be in time order), got '1.5'"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = InputScript::Parse(c.text, error);
        EXPECT_FALSE(script.has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // A token of megabytes is cut in the message.
    std::string error;
    // 10 << 20 is 10485760 bytes. The message keeps the first 40 characters and gives the full
    // size, so a broken file cannot flood the log.
    EXPECT_FALSE(InputScript::Parse("1 down " + std::string(10u << 20, 'x') + " 5", error));
    EXPECT_EQ(error, "line 1: expected an x position in pixels, got '" + std::string(40, 'x') + "...' (10485760 bytes)");
}

TEST(InputScript, EqualTimesKeepFileOrder) {
    auto script = MustParse("1 down 10 10\n1 up\n1 down 20 20\n");
    InputState in;
    in.BeginFrame();
    // Order matters here: were the two presses applied before the release, the second would be
    // ignored as already held and the pointer would end up released.
    script.Feed(1.0, in);
    // down, up, down in one frame: both edges, held at the second point.
    EXPECT_TRUE(in.PointerDown());
    EXPECT_TRUE(in.PointerUp());
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_EQ(in.PointerPosition(), glm::vec2(20, 20));
}

TEST(InputScript, FeedsEventsWhenTheirGameTimeIsReached) {
    auto script = MustParse(
        "0.10 down 100 50\n"
        "0.15 move 104 50\n"
        "0.20 move 110 50\n"
        "0.30 up\n"
        "0.30 key Space\n");
    InputState in;
    // At this width one pixel of movement is 0.1 on the axis (1080 / 540 * 0.05), which gives the
    // 0.4 and 0.6 expected below.
    in.SetWindowSize(540, 960);

    // Fixed 1/20 s frames, as the headless loop runs them.
    struct Frame {
        bool held, down, up;
        float axis;
        bool space;
    };
    const Frame expected[] = {
        {false, false, false, 0.0f, false},  // t = 0
        {false, false, false, 0.0f, false},  // t = 0.05
        {true, true, false, 0.0f, false},    // t = 0.10: press
        {true, false, false, 0.4f, false},   // t = 0.15: 4 px
        {true, false, false, 0.6f, false},   // t = 0.20: 6 px
        {true, false, false, 0.0f, false},   // t = 0.25
        {false, false, true, 0.0f, true},    // t = 0.30: released where it was, and the key
        {false, false, false, 0.0f, false},  // t = 0.35
    };
    for (int frame = 0; frame < 8; ++frame) {
        // Multiplying instead of adding up keeps rounding from pushing an event into the next
        // frame: 3 * 0.05 comes out a hair above 0.15, so the move is due in frame 3.
        double now = frame * 0.05;
        in.BeginFrame();
        script.Feed(now, in);
        const auto& f = expected[frame];
        EXPECT_EQ(in.PointerHeld(), f.held) << "t=" << now;
        EXPECT_EQ(in.PointerDown(), f.down) << "t=" << now;
        EXPECT_EQ(in.PointerUp(), f.up) << "t=" << now;
        // The axis is movement within the frame, not distance from the press: the move from 104 to
        // 110 reads 0.6, and the next frame, still held, reads 0.
        EXPECT_NEAR(in.Axis("Mouse X"), f.axis, 1e-5) << "t=" << now;
        EXPECT_EQ(in.KeyDown(Key::Space), f.space) << "t=" << now;
    }
    // An up event carries no position, so the release happens at the last move.
    EXPECT_EQ(in.PointerPosition(), glm::vec2(110, 50));
    EXPECT_TRUE(script.Finished());
}

TEST(InputScript, LateFrameFeedsEverythingDueOnceAndNoMore) {
    // The key at 3 s lies beyond the hitch, so the script still has an event waiting while the
    // earlier ones are tested for repeats.
    auto script = MustParse("0.1 down 1 1\n0.2 move 5 1\n3 key A\n");
    InputState in;
    in.BeginFrame();
    script.Feed(1.0, in);  // a long hitch: everything due so far lands in this frame
    EXPECT_TRUE(in.PointerDown());
    EXPECT_EQ(in.PointerPosition(), glm::vec2(5, 1));
    EXPECT_FALSE(in.KeyDown(Key::A));

    in.BeginFrame();
    script.Feed(1.0, in);  // the same time again feeds nothing twice
    EXPECT_FALSE(in.PointerDown());
    // The pointer is still at (5, 1), but the move that took it there belonged to the frame
    // before.
    EXPECT_EQ(in.PointerDelta(), glm::vec2(0, 0));
    EXPECT_FALSE(script.Finished());

    in.BeginFrame();
    // Both pointer events lie before 0.5, so picking events by time alone would feed them again.
    script.Feed(0.5, in);  // time never runs backwards into fed events
    EXPECT_FALSE(in.PointerDown());

    in.BeginFrame();
    // An event is due when the time equals its own, not only once it has passed.
    script.Feed(3.0, in);
    EXPECT_TRUE(in.KeyDown(Key::A));
    EXPECT_TRUE(script.Finished());
}

}  // namespace
}  // namespace ff
