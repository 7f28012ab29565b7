// A recorded run of input, written as a script and played back, gives the same input frame by frame.
#include "engine/input/InputRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputScript.h"

namespace ff {
namespace {

struct Seen {
    bool held, down, up;
    glm::vec2 position, delta;
    bool keyB;
    friend bool operator==(const Seen&, const Seen&) = default;
};

Seen Look(const InputState& in) {
    return {in.PointerHeld(), in.PointerDown(), in.PointerUp(), in.PointerPosition(), in.PointerDelta(), in.KeyDown(Key::B)};
}

TEST(InputRecorderTest, APlayedBackRecordingGivesTheSameInputEveryFrame) {
    InputState live;
    InputRecorder recorder;
    live.SetRecorder(&recorder);
    std::vector<Seen> first;
    const double dt = 1.0 / 60.0;
    for (int f = 0; f < 40; ++f) {
        double t = f * dt;
        live.BeginFrame();
        recorder.SetTime(t);
        if (f == 2) live.PointerPressed(100.25f, 480.5f);
        if (f > 2 && f < 20) live.PointerMoved(100.25f + 3.1f * static_cast<float>(f), 480.5f);
        if (f == 10) live.PointerPressed(5, 5);  // ignored while held: not recorded either
        if (f == 20) live.PointerReleased(200.0f, 470.0f);  // away from where it is: a move, then the release
        if (f == 25) {
            live.PointerPressed(300, 300);
            live.PointerReleased(300, 300);  // a tap within one frame
        }
        if (f == 30) live.KeyPressed(Key::B);
        first.push_back(Look(live));
    }
    std::string error;
    auto script = InputScript::Parse(recorder.Script({"seed 7", "scene 1"}), error);
    ASSERT_TRUE(script) << error;
    InputState replay;
    for (int f = 0; f < 40; ++f) {
        replay.BeginFrame();
        script->Feed(f * dt, replay);
        ASSERT_EQ(Look(replay), first[static_cast<size_t>(f)]) << "frame " << f;
    }
    EXPECT_TRUE(script->Finished());
}

}  // namespace
}  // namespace ff
