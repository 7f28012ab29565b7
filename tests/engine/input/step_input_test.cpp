// A frame of the device's input shared among the steps it holds: edges and keys in the first step, the
// pointer's movement in equal parts, so the axis reads the same at every frame rate.
#include <gtest/gtest.h>

#include "engine/input/InputRecorder.h"
#include "engine/input/StepInput.h"

namespace ff {
namespace {

struct Step {
    bool held, down, up;
    float deltaX;
    float x;
};

std::vector<Step> Play(const InputState& device, int steps, InputState& game) {
    StepInput share;
    share.Begin(device, steps);
    std::vector<Step> out;
    for (int i = 0; i < steps; ++i) {
        game.BeginFrame();
        share.Feed(i, game);
        out.push_back({game.PointerHeld(), game.PointerDown(), game.PointerUp(), game.PointerDelta().x,
                       game.PointerPosition().x});
    }
    return out;
}

TEST(StepInput, ADragIsSharedEvenlyAndThePressGoesToTheFirstStep) {
    InputState device;
    device.SetWindowSize(540, 960);
    device.PointerPressed(100, 300);
    device.PointerMoved(120, 300);
    device.PointerMoved(140, 300);
    InputState game;
    std::vector<Step> steps = Play(device, 4, game);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(steps[0].down);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(steps[i].held) << i;
        EXPECT_EQ(steps[i].down, i == 0) << i;
        EXPECT_FLOAT_EQ(steps[i].deltaX, 10.0f) << i;
        EXPECT_FLOAT_EQ(steps[i].x, 110.0f + 10.0f * i) << i;
    }
    EXPECT_EQ(game.WindowWidth(), 540);
    // One step: exactly what the device saw.
    InputState whole;
    std::vector<Step> one = Play(device, 1, whole);
    EXPECT_TRUE(one[0].down && one[0].held);
    EXPECT_FLOAT_EQ(one[0].deltaX, 40.0f);
    EXPECT_EQ(whole.PointerPosition(), device.PointerPosition());
}

TEST(StepInput, ReleasesTapsAndKeysLandInTheFirstStep) {
    InputState game;
    game.PointerPressed(50, 50);  // held from an earlier frame
    InputState release;
    release.PointerPressed(50, 50);
    release.BeginFrame();
    release.PointerReleased(50, 50);
    release.KeyPressed(Key::B);
    std::vector<Step> steps = Play(release, 3, game);
    EXPECT_TRUE(steps[0].up && !steps[0].held);
    EXPECT_FALSE(steps[1].up || steps[1].held || steps[2].up);

    InputState tap;  // down and up within the frame
    tap.PointerPressed(200, 400);
    tap.PointerReleased(200, 400);
    InputState tapped;
    StepInput share;
    share.Begin(tap, 2);
    tapped.BeginFrame();
    share.Feed(0, tapped);
    EXPECT_TRUE(tapped.PointerDown() && tapped.PointerUp() && !tapped.PointerHeld());
    tapped.BeginFrame();
    share.Feed(1, tapped);
    EXPECT_FALSE(tapped.PointerDown() || tapped.PointerUp());

    InputState retouch;  // lifted and touched again: held at the end, with both edges
    retouch.PointerPressed(10, 10);
    retouch.BeginFrame();
    retouch.PointerReleased(10, 10);
    retouch.PointerPressed(300, 10);
    InputState held;
    held.PointerPressed(10, 10);
    std::vector<Step> again = Play(retouch, 2, held);
    EXPECT_TRUE(again[0].down && again[0].up && again[0].held);
    EXPECT_FLOAT_EQ(held.PointerPosition().x, 300.0f);

    InputState keys;
    keys.KeyPressed(Key::M);
    InputState k;
    StepInput ks;
    ks.Begin(keys, 2);
    k.BeginFrame();
    ks.Feed(0, k);
    EXPECT_TRUE(k.KeyDown(Key::M));
    k.BeginFrame();
    ks.Feed(1, k);
    EXPECT_FALSE(k.KeyDown(Key::M));
}

TEST(StepInput, ARecorderOnTheGameNotesEachStepsPart) {
    // A recording then replays step by step: each part of the move is an event of its own step.
    InputState device;
    device.PointerPressed(100, 300);
    device.PointerMoved(130, 300);
    InputRecorder recorder;
    InputState game;
    game.SetRecorder(&recorder);
    StepInput share;
    share.Begin(device, 3);
    for (int i = 0; i < 3; ++i) {
        recorder.SetTime(i / 60.0);
        game.BeginFrame();
        share.Feed(i, game);
    }
    EXPECT_EQ(recorder.size(), 4u);  // the press and three moves
    const std::string script = recorder.Script({});
    EXPECT_NE(script.find(" down 100 300"), std::string::npos) << script;
    EXPECT_NE(script.find(" move 110 300"), std::string::npos) << script;
    EXPECT_NE(script.find(" move 130 300"), std::string::npos) << script;
}

}  // namespace
}  // namespace ff
