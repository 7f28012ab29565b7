// Callbacks that start, kill or complete tweens and destroy objects, and targets that die mid-tween.
#include <string>
#include <vector>

#include "TweenTestSupport.h"

namespace ff {
namespace {

using test::ExpectNear;

// Steps tweens at 1/60 s a frame and changes the set of running tweens from inside their own
// callbacks, or removes their targets. Callbacks count into locals captured by reference, and some
// pick their moment by Time::frameCount(). The tests take a baseline after the disruptive frame,
// run well past the tweens' natural end, and check that the counts stayed put and that ActiveCount
// shows nothing left over.
class TweenCallbacks : public test::TweenTest {};

class Meter : public Component {
    FF_COMPONENT(Meter)
public:
    float value = 0;
};

TEST_F(TweenCallbacks, TargetDestroyedMidTweenDiesQuietly) {
    int calls = 0;
    auto count = [&] { ++calls; };
    // Destroyed at the end of a frame.
    TweenHandle moving = Tweens::MoveX(T(), 5, 1).OnUpdate(count).OnComplete(count);
    // Destroyed at once by its own update on its final step: no completion for a target that is gone.
    GameObject* other = scene->CreateGameObject("Other");
    int otherCompletions = 0;
    Tweens::MoveX(other->transform(), 5, 0.5f)
        .OnUpdate([&] {
            // 0.5 s is 30 steps, so frame 30 is the last one. The update callback runs ahead of
            // the completion, which must then notice that its target has just gone.
            if (Time::frameCount() == 30) DestroyImmediate(other);
        })
        .OnComplete([&] { ++otherCompletions; });
    // A value tween bound to a component whose object goes.
    GameObject* holder = scene->CreateGameObject("Holder");
    auto* meter = holder->AddComponent<Meter>();
    TweenHandle onMeter = Tweens::To(
        *meter, [meter] { return meter->value; }, [meter](float v) { meter->value = v; }, 1.0f, 1);

    Frames(20);
    Destroy(box);
    Destroy(holder);
    Frames(1);  // both are freed at the end of this frame
    // Taken after the frame that frees the box, because the tween may still step once during that
    // frame.
    const int callsAtDeath = calls;
    EXPECT_FALSE(moving.IsActive());
    EXPECT_FALSE(onMeter.IsActive());
    Frames(60);
    EXPECT_EQ(calls, callsAtDeath);
    EXPECT_EQ(otherCompletions, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenCallbacks, ASceneChangeEndsTheOldScenesTweensButNotThoseOfKeptObjects) {
    GameObject* kept = scene->CreateGameObject("Music");
    Engine::Get().DontDestroyOnLoad(*kept);
    int calls = 0;
    Tweens::MoveX(T(), 5, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    TweenHandle keptTween = Tweens::MoveX(kept->transform(), 5, 1).SetEase(Ease::Linear);
    Frames(10);
    const int callsBefore = calls;
    Engine::Get().SetActiveScene(std::make_unique<Scene>("Next", 2));
    // No frame has run since the swap, so the old scene's tween must already be gone when
    // SetActiveScene returns.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // 10 + 50 frames make exactly the kept tween's 1 s, so it ends here and lands on 5.
    Frames(50);
    EXPECT_EQ(calls, callsBefore);
    EXPECT_FALSE(keptTween.IsActive());
    EXPECT_EQ(kept->transform().position().x, 5);
}

TEST_F(TweenCallbacks, CallbacksKillOtherTweensAndThemselves) {
    GameObject* a = scene->CreateGameObject("A");
    GameObject* b = scene->CreateGameObject("B");
    GameObject* c = scene->CreateGameObject("C");
    int bCompletions = 0, selfCompletions = 0, cCompletions = 0;
    // Declared ahead of the tweens because the callback below captures all three by reference.
    // They are assigned before the first frame runs, long before frame 15 uses them.
    TweenHandle self, later, finisher;
    self = Tweens::MoveX(a->transform(), 10, 1)
               .OnUpdate([&] {
                   if (Time::frameCount() != 15) return;
                   later.Kill();         // a tween further down the list, before its 15th step
                   finisher.Kill(true);  // completed from inside another's callback
                   self.Kill();          // and itself
               })
               .OnComplete([&] { ++selfCompletions; });
    later = Tweens::MoveX(b->transform(), 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++bCompletions; });
    finisher = Tweens::MoveX(c->transform(), 10, 1).OnComplete([&] { ++cCompletions; });
    Frames(90);
    EXPECT_EQ(bCompletions, 0);
    // Tweens step in the order they were made, so this one had taken 14 steps when killed: 10 * 14
    // / 60 is about 2.33. A 15th step would have given 2.5.
    EXPECT_NEAR(b->transform().position().x, 10 * 14 / 60.0f, 1e-4f);
    EXPECT_EQ(cCompletions, 1);
    EXPECT_EQ(c->transform().position().x, 10);
    EXPECT_EQ(selfCompletions, 0);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenCallbacks, CallbacksStartManyTweensWhichAdvanceFromTheNextFrame) {
    std::vector<GameObject*> units;
    for (int i = 0; i < 300; ++i) units.push_back(scene->CreateGameObject("Unit"));
    int unitCompletions = 0;
    std::vector<TweenHandle> started;
    // This completion adds 300 tweens while the tween step is still under way, so the step has to
    // cope with its own list growing beneath it.
    TweenHandle first = Tweens::MoveY(T(), 1, 0.5f).OnComplete([&] {
        for (GameObject* u : units) {
            started.push_back(Tweens::MoveX(u->transform(), 2, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
                ++unitCompletions;
            }));
        }
        // Completing an ended tween from its own callback does nothing.
        first.Kill(true);
    });
    Frames(30);
    ASSERT_EQ(started.size(), units.size());
    EXPECT_EQ(units[0]->transform().position().x, 0);  // made during this frame's tween step
    // 15 of the 30 steps at linear ease give half of 2, which is 1.
    Frames(15);
    EXPECT_NEAR(units.back()->transform().position().x, 1, 1e-4f);
    Frames(15);
    EXPECT_EQ(unitCompletions, 300);
}

TEST_F(TweenCallbacks, CompletionCallbackRestartsOnTheSameObjectAndDestroysAnother) {
    GameObject* victim = scene->CreateGameObject("Victim");
    int victimCalls = 0;
    Tweens::Scale(victim->transform(), 3, 1).OnUpdate([&] { ++victimCalls; }).OnComplete([&] {
        ++victimCalls;
    });
    int rounds = 0;
    // A named std::function lets the lambda refer to itself. Round 1 destroys the victim and moves
    // to 2, round 2 moves to 3, and round 3 starts nothing, so x ends at 3.
    std::function<void()> again = [&] {
        if (++rounds == 1) DestroyImmediate(victim);
        if (rounds < 3) Tweens::MoveX(T(), static_cast<float>(rounds + 1), 0.25f).OnComplete(again);
    };
    Tweens::MoveX(T(), 1, 0.25f).OnComplete(again);
    Frames(15);
    const int victimCallsAtDeath = victimCalls;
    Frames(60);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(T().position().x, 3);
    EXPECT_EQ(victimCalls, victimCallsAtDeath);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenCallbacks, AnUpdateCallbackMayReplaceItselfAndKillAllTweens) {
    int firstCalls = 0, secondCalls = 0;
    TweenHandle h;
    h = Tweens::MoveX(T(), 1, 1).OnUpdate([&] {
        ++firstCalls;
        // The callback being replaced is the one now running, so the tween must keep it alive
        // until it returns. Frame 1 counts once in firstCalls, frames 2 and 3 in secondCalls.
        h.OnUpdate([&] { ++secondCalls; });
    });
    Frames(3);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 2);

    GameObject* other = scene->CreateGameObject("Other");
    int otherCompletions = 0;
    Tweens::MoveX(other->transform(), 1, 1).OnComplete([&] { ++otherCompletions; });
    // KillAll(true) completes the calling tween as well as the other one, which is why both the
    // box's end value and otherCompletions are checked.
    h.OnUpdate([] { Tweens::KillAll(true); });
    Frames(1);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(otherCompletions, 1);
    EXPECT_EQ(T().position().x, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace ff
