/*
 * Checks when routines and delayed calls run, counted in engine frames. Host supplies coroutine
 * bodies that record their progress in marks and steps; the tests start them, advance the engine
 * with Frames and compare the records with the frame on which a step is due. The first step runs
 * inside StartRoutine, so expected counts include one step from before the first frame. The
 * engine's routine count shows whether ended routines are gone.
 */
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

class Host : public Component {
    FF_COMPONENT(Host)
public:
    std::vector<uint64_t> marks;
    int steps = 0;

    // Leaves one mark before the wait and one after, so marks[1] - marks[0] is the length of the
    // wait in frames.
    Routine WaitThenMark(float seconds) {
        marks.push_back(Time::frameCount());
        co_await WaitSeconds(seconds);
        marks.push_back(Time::frameCount());
    }
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    Routine StopsItself() {
        ++steps;
        co_await NextFrame();
        ++steps;
        // The call returns to this body, which runs on to the next co_await and is not resumed
        // from there.
        StopRoutine("self");
        co_await NextFrame();
        ++steps;  // never reached
    }
    Routine DestroysOwnHost() {
        co_await NextFrame();
        DestroyImmediate(&gameObject());
        co_await NextFrame();
    }
};

using RoutineTest = test::EngineTest;

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsResumeOnTheStatedFrame) {
    auto* h = scene->CreateGameObject("H")->AddComponent<Host>();
    Frames(1);  // frame 1
    struct Case {
        float seconds;
        uint64_t framesLater;
    };
    // At 1/60 s a frame: 0 s -> next frame, 0.3 s -> 18 frames later, 1 s -> 60 frames later.
    for (Case c : {Case{0.0f, 1}, Case{0.3f, 18}, Case{1.0f, 60}, Case{0.01f, 1}, Case{0.02f, 2}}) {
        h->marks.clear();
        h->StartRoutine(h->WaitThenMark(c.seconds));
        ASSERT_EQ(h->marks.size(), 1u) << "first step runs inside the call";
        uint64_t start = h->marks[0];
        // Stops one frame short to show the wait does not end early: for 0.3 s, 17 frames leave
        // one mark and the 18th adds the second. A wait ending between frames rounds up, so 0.02
        // s, or 1.2 frames, takes 2.
        Frames(static_cast<int>(c.framesLater) - 1);
        EXPECT_EQ(h->marks.size(), 1u) << c.seconds;
        Frames(1);
        ASSERT_EQ(h->marks.size(), 2u) << c.seconds;
        EXPECT_EQ(h->marks[1] - start, c.framesLater) << c.seconds;
    }
}

TEST_F(RoutineTest, WaitsFollowTimeScale) {
    auto* h = scene->CreateGameObject("H")->AddComponent<Host>();
    Time::SetTimeScale(0.5f);
    h->StartRoutine(h->WaitThenMark(0.3f));
    // At half speed a 1/60 s frame counts as 1/120 s, so 0.3 s takes 36 frames instead of 18.
    Frames(35);
    EXPECT_EQ(h->marks.size(), 1u);
    Frames(1);
    EXPECT_EQ(h->marks.size(), 2u);
}

TEST_F(RoutineTest, RoutineEndsWithItsHost) {
    GameObject* go = scene->CreateGameObject("H");
    auto* h = go->AddComponent<Host>();
    h->StartRoutine(h->Forever());
    Frames(3);
    EXPECT_EQ(h->steps, 4);
    go->SetActive(false);  // deactivating ends it for good
    EXPECT_EQ(Engine::Get().routines().Count(), 0u);
    go->SetActive(true);
    Frames(3);
    EXPECT_EQ(h->steps, 4);

    h->StartRoutine(h->Forever());
    EXPECT_EQ(Engine::Get().routines().Count(), 1u);
    Destroy(go);
    Frames(1);
    EXPECT_EQ(Engine::Get().routines().Count(), 0u);
}

TEST_F(RoutineTest, StopByNameAndByHandle) {
    auto* h = scene->CreateGameObject("H")->AddComponent<Host>();
    h->StartRoutine("loop", h->Forever());
    RoutineHandle other = h->StartRoutine(h->Forever());
    Frames(1);
    // Both loops add to the same counter: 2 steps from the starting calls and 2 from the frame.
    EXPECT_EQ(h->steps, 4);
    h->StopRoutine("loop");
    Frames(1);
    EXPECT_EQ(h->steps, 5);
    h->StopRoutine(other);
    Frames(1);
    EXPECT_EQ(h->steps, 5);

    h->steps = 0;
    h->StartRoutine("self", h->StopsItself());
    Frames(3);
    EXPECT_EQ(h->steps, 2);
    EXPECT_EQ(Engine::Get().routines().Count(), 0u);
}

TEST_F(RoutineTest, HostDestroyedFromInsideItsOwnRoutineIsSafe) {
    GameObject* go = scene->CreateGameObject("H");
    auto* h = go->AddComponent<Host>();
    Ref<GameObject> ref(go);
    h->StartRoutine(h->DestroysOwnHost());
    Frames(3);
    // The raw pointers go and h dangle by now, so only the Ref may be asked whether the object
    // still exists.
    EXPECT_FALSE(ref);
    EXPECT_EQ(Engine::Get().routines().Count(), 0u);
}

TEST_F(RoutineTest, DelayedCallByName) {
    class Target : public Component {
        FF_COMPONENT(Target)
    public:
        int calls = 0;
        void Ping() { ++calls; }
        static void Methods(MethodTable<Target>& m) { m("Ping", &Target::Ping); }
    };
    auto* t = scene->CreateGameObject("T")->AddComponent<Target>();
    t->Invoke("Ping", 4.0f);
    // 4 s at 1/60 s a frame is 240 frames, so the call is due on the frame after these.
    Frames(239);
    EXPECT_EQ(t->calls, 0);
    Frames(1);
    EXPECT_EQ(t->calls, 1);
    LogCapture log;
    t->Invoke("Missing", 0.0f);
    Frames(1);
    EXPECT_TRUE(log.Contains("has no method \"Missing\""));
}

}  // namespace
}  // namespace ff
