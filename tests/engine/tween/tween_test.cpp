// Values, timing, delay, loops, relative ends, rotation modes, kills and settings of plain tweens.
#include <functional>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

using test::ExpectNear;

// Compares tween results with values worked out by hand at exact frames, where one frame is 1/60 s
// and a 1 s tween takes 60 steps. Most tests create a tween, advance with Frames to just before an
// expected event, check that it hasn't happened, then step once more and check that it has. End
// values are often compared exactly, because a finished tween must land on its target and not
// merely near it. Callbacks record into locals, which therefore have to outlive the tweens.
class TweenValues : public test::TweenTest {};

// Reference curves written from the published closed forms, independently of Easing.cpp.
struct EaseCase {
    Ease ease;
    // Maps progress from 0 to 1 to eased progress, in double so that the reference adds no float
    // error of its own.
    std::function<double(double)> f;
};
const double kC1 = 1.70158;
// Four parabolas that meet at a height of 1, since 7.5625 is 2.75 squared. For x = 0.5 the second
// one applies: 7.5625 * (0.5 - 0.5455)^2 + 0.75 is about 0.7656.
double RefOutBounce(double x) {
    const double n = 7.5625, d = 2.75;
    if (x < 1 / d) return n * x * x;
    if (x < 2 / d) return n * (x - 1.5 / d) * (x - 1.5 / d) + 0.75;
    if (x < 2.5 / d) return n * (x - 2.25 / d) * (x - 2.25 / d) + 0.9375;
    return n * (x - 2.625 / d) * (x - 2.625 / d) + 0.984375;
}

TEST_F(TweenValues, FollowTheEasingCurvesAtFixedFramesAndLandOnTheEnd) {
    const std::vector<EaseCase> cases = {
        {Ease::Linear, [](double x) { return x; }},
        {Ease::InQuad, [](double x) { return x * x; }},
        {Ease::OutQuad, [](double x) { return x * (2 - x); }},
        {Ease::InOutCubic,
         [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
        {Ease::InOutSine, [](double x) { return -(std::cos(std::acos(-1.0) * x) - 1) / 2; }},
        {Ease::OutBack,
         [](double x) { return 1 + (kC1 + 1) * std::pow(x - 1, 3) + kC1 * std::pow(x - 1, 2); }},
        {Ease::OutBounce, RefOutBounce},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)));
        GameObject* go = scene->CreateGameObject("Mover");
        go->transform().SetPosition(Vec3(1, 2, 3));
        int completions = 0;
        Tweens::Move(go->transform(), Vec3(11, -18, 3), 1.0f).SetEase(c.ease).OnComplete([&] {
            ++completions;
        });
        int frame = 0;
        // Absolute frame numbers, turned into steps by subtracting the previous one: 6, 9, 15, 15,
        // 14. The last sample is one frame before the end.
        for (int sample : {6, 15, 30, 45, 59}) {
            Frames(sample - frame);
            frame = sample;
            const auto e = static_cast<float>(c.f(sample / 60.0));
            ExpectNear(go->transform().position(), Vec3(1 + 10 * e, 2 - 20 * e, 3));
        }
        EXPECT_EQ(completions, 0);
        Frames(1);
        // Exact on purpose: the last step has to give the end value itself, without rounding left
        // over from the curve.
        EXPECT_EQ(go->transform().position(), Vec3(11, -18, 3));
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenValues, EndsOnTheFrameItsTimeIsReachedLikeARoutineWait) {
    int updates = 0, completions = 0;
    TweenHandle h =
        Tweens::MoveX(T(), 1, 0.3f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    EXPECT_TRUE(h.IsActive());
    // 0.3 s is 18 steps. 17 must not be enough, and rounding in the summed time must not push the
    // end to a 19th.
    Frames(17);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(h.IsPlaying());
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, 18);  // the final step updates too
    EXPECT_FALSE(h.IsActive());
    Frames(5);
    EXPECT_EQ(updates, 18);
}

// Starts a one second move from its Update on a chosen frame.
class Launcher : public Component {
    FF_COMPONENT(Launcher)
public:
    uint64_t launchFrame = 0;
    int completedOnFrame = 0;
    // Acts on the one frame whose number matches, so launchFrame has to be set before that frame
    // runs. The callback holds this, but the tween's target is the same object's transform, so the
    // two go together.
    void Update() override {
        if (Time::frameCount() != launchFrame) return;
        Tweens::MoveX(transform(), 1, 1).OnComplete([this] {
            completedOnFrame = static_cast<int>(Time::frameCount());
        });
    }
};

TEST_F(TweenValues, ATweenStartedInAnUpdateEndsWhenAWaitOfTheSameLengthWould) {
    auto* launcher = box->AddComponent<Launcher>();
    launcher->launchFrame = 5;
    Frames(5);
    EXPECT_EQ(T().position().x, 0);  // made before this frame's tween step, yet it waits for the next frame
    // Counting from frame 6, the 60th step falls on frame 65. Had the tween also moved on frame 5,
    // it would end on 64.
    Frames(60);
    EXPECT_EQ(launcher->completedOnFrame, 65);
}

TEST_F(TweenValues, StartValueIsReadWhenTheDelayEnds) {
    int starts = 0;
    TweenHandle h =
        Tweens::MoveX(T(), 10, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Frames(10);
    T().SetPosition(Vec3(2, 5, 0));  // moved during the delay: the tween starts from here
    // 29 frames so far, one short of the 30 that make up the delay.
    Frames(19);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    Frames(1);  // 0.5 s
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(h.IsPlaying());
    // The delay ends with no time left over, so the tween has started but still shows its start
    // value.
    ExpectNear(T().position(), Vec3(2, 5, 0));
    // Half of the way from 2 to 10 is 6.
    Frames(30);
    ExpectNear(T().position(), Vec3(6, 5, 0));  // one axis only: y is left alone
    Frames(30);
    EXPECT_EQ(T().position(), Vec3(10, 5, 0));
    EXPECT_EQ(starts, 1);
}

TEST_F(TweenValues, LoopsRestartYoyoAndIncrement) {
    struct Case {
        int loops;
        LoopType type;
        Ease ease;
        std::vector<std::pair<int, float>> samples;  // frame, x
        // The number of loops times 60 frames. The completion must come on this frame, once for
        // the whole tween and not once per loop.
        int endFrame;
        float end;
    };
    // At a loop boundary the next play already counts: Restart shows 0 at frame 60, not 10. Yoyo
    // ends at the start after an even number of plays and at the end after an odd one. Incremental
    // begins each play where the last one stopped, so frame 90 is 10 + 5 = 15.
    const Case cases[] = {
        {2, LoopType::Restart, Ease::Linear, {{30, 5}, {60, 0}, {90, 5}}, 120, 10},
        {2, LoopType::Yoyo, Ease::Linear, {{30, 5}, {75, 7.5f}, {90, 5}}, 120, 0},
        {3, LoopType::Yoyo, Ease::Linear, {{75, 7.5f}, {135, 2.5f}}, 180, 10},
        // Going back plays the curve in reverse: 0.75 s into the way back is 0.25 s of the way out.
        {2, LoopType::Yoyo, Ease::OutQuad, {{105, 10 * (1 - 0.75f * 0.75f)}}, 120, 0},
        {3, LoopType::Incremental, Ease::Linear, {{30, 5}, {90, 15}, {150, 25}}, 180, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loops " + std::to_string(c.loops) + " type " +
                     std::to_string(static_cast<int>(c.type)));
        GameObject* go = scene->CreateGameObject("Looper");
        int completions = 0;
        Tweens::MoveX(go->transform(), 10, 1.0f).SetEase(c.ease).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completions;
        });
        int frame = 0;
        for (auto [at, x] : c.samples) {
            Frames(at - frame);
            frame = at;
            EXPECT_NEAR(go->transform().position().x, x, 1e-3f) << "at frame " << at;
        }
        Frames(c.endFrame - 1 - frame);
        EXPECT_EQ(completions, 0);
        Frames(1);
        EXPECT_EQ(completions, 1);
        EXPECT_NEAR(go->transform().position().x, c.end, 1e-5f);
    }
}

TEST_F(TweenValues, EndlessLoopsRunUntilKilledAndCompletingLandsOnTheEnd) {
    int completions = 0;
    TweenHandle h =
        Tweens::MoveX(T(), 4, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Frames(600);
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_EQ(completions, 0);
    // 600 frames are 20 plays of 30. Endless loops have no last play to go by, so completing gives
    // the end value 4, even though an even count of Yoyo plays would finish at the start.
    h.Kill(true);
    EXPECT_EQ(T().position().x, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenValues, RelativeEndsAreAddedToTheStart) {
    T().SetPosition(Vec3(1, 2, 3));
    T().SetLocalScale(Vec3(2));
    float value = 5;
    Tweens::Move(T(), Vec3(3, 0, -1), 0.5f).SetRelative();
    Tweens::Scale(T(), 0.5f, 0.5f).SetRelative();
    Tweens::To(
        *box, [&] { return value; }, [&](float v) { value = v; }, -2.0f, 0.5f)
        .SetRelative();
    // Each end is the start plus the given value: (1, 2, 3) + (3, 0, -1), 2 + 0.5 on every scale
    // axis, and 5 - 2 = 3.
    Frames(30);
    EXPECT_EQ(T().position(), Vec3(4, 2, 2));
    EXPECT_EQ(T().localScale(), Vec3(2.5f));
    EXPECT_EQ(value, 3);
}

// Where the object's forward axis points for a turn of `degrees` about Y.
Vec3 ForwardAt(float degrees) {
    // 0 degrees gives +Z and 90 gives +X.
    const float r = glm::radians(degrees);
    return Vec3(std::sin(r), 0, std::cos(r));
}

TEST_F(TweenValues, RotationsTakeTheShortWayOrTheLiteralTurn) {
    struct Case {
        const char* name;
        std::function<TweenHandle(Transform&)> start;
        // Forward repeats every 360 degrees, so the end alone can't tell which way the object
        // turned. From 0 to 270, the short way passes -45 and the long way passes 135.
        float halfway;  // degrees about Y after half the time
        float end;
    };
    // The axis (0, 2, 0) is not of unit length, yet 450 must still mean 450 degrees. The
    // incremental case has two plays of 0.5 s, so its halfway point is the end of the first
    // quarter turn.
    const Case cases[] = {
        {"fast to 270 goes the short way",
         [](Transform& t) { return Tweens::LocalRotate(t, Vec3(0, 270, 0), 1); }, -45, 270},
        {"beyond 360 to 270 turns the long way",
         [](Transform& t) { return Tweens::LocalRotate(t, Vec3(0, 270, 0), 1, RotateMode::FastBeyond360); },
         135, 270},
        {"relative 720 beyond 360 turns twice",
         [](Transform& t) {
             return Tweens::Rotate(t, Vec3(0, 720, 0), 1, RotateMode::FastBeyond360).SetRelative();
         },
         360, 720},
        {"450 about an axis", [](Transform& t) { return Tweens::LocalRotateAxis(t, Vec3(0, 2, 0), 450, 1); },
         225, 450},
        {"quaternion", [](Transform& t) { return Tweens::LocalRotate(t, QuatFromEuler(Vec3(0, 90, 0)), 1); },
         45, 90},
        {"incremental quarter turns",
         [](Transform& t) {
             return Tweens::LocalRotateAxis(t, Vec3(0, 1, 0), 90, 0.5f).SetLoops(2, LoopType::Incremental);
         },
         90, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = scene->CreateGameObject("Turner");
        // Linear replaces the default ease so that half the time means half the angle.
        c.start(go->transform()).SetEase(Ease::Linear);
        Frames(30);
        ExpectNear(go->transform().forward(), ForwardAt(c.halfway));
        Frames(30);
        ExpectNear(go->transform().forward(), ForwardAt(c.end));
        EXPECT_FALSE(Tweens::IsTweening(*go));
    }
}

TEST_F(TweenValues, WorldRotationAndPositionUnderARotatedParent) {
    GameObject* parent = scene->CreateGameObject("Parent");
    parent->transform().SetPosition(Vec3(5, 0, 0));
    parent->transform().SetEulerAngles(Vec3(0, 90, 0));
    T().SetParent(&parent->transform(), false);
    // Both ends are world values. Taken as local ones, they would leave the box facing +X at (5,
    // 1, 0), because of the parent's turn and position.
    Tweens::Rotate(T(), Vec3(0, 0, 0), 0.5f);
    Tweens::Move(T(), Vec3(0, 1, 0), 0.5f);
    Frames(30);
    ExpectNear(T().forward(), Vec3(0, 0, 1));
    ExpectNear(T().position(), Vec3(0, 1, 0));
}

TEST_F(TweenValues, KillWithoutCompletingRunsNoCallbackAndLeavesTheValue) {
    int starts = 0, updates = 0, completions = 0;
    TweenHandle h = Tweens::MoveX(T(), 10, 1)
                        .SetEase(Ease::Linear)
                        .OnStart([&] { ++starts; })
                        .OnUpdate([&] { ++updates; })
                        .OnComplete([&] { ++completions; });
    Frames(30);
    h.Kill();
    const int updatesAtKill = updates;
    // Twice the 30 frames the tween had left, so one that was still running would have reached 10
    // by now.
    Frames(60);
    EXPECT_NEAR(T().position().x, 5, 1e-4f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, updatesAtKill);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(h.IsActive());
    // A dead handle ignores everything.
    h.SetEase(Ease::InBack).SetDelay(1).OnComplete([&] { completions += 100; }).Kill(true);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenValues, KillWithCompletingJumpsToTheEndAndCallsBack) {
    T().SetPosition(Vec3(1, 0, 0));
    std::vector<std::string> events;
    TweenHandle running = Tweens::MoveX(T(), 10, 1).OnComplete([&] { events.push_back("running done"); });
    // Still in its delay: it starts (reading its start now) and completes at once.
    TweenHandle waiting = Tweens::Scale(T(), Vec3(2, 0, 0), 1)
                              .SetRelative()
                              .SetDelay(5)
                              .OnStart([&] { events.push_back("waiting start"); })
                              .OnComplete([&] { events.push_back("waiting done"); });
    Frames(10);
    running.Kill(true);
    waiting.Kill(true);
    EXPECT_EQ(T().position().x, 10);
    EXPECT_EQ(T().localScale(), Vec3(3, 1, 1));
    // Completing during the delay must still run the start callback first. That is also when the
    // relative end is worked out: scale (1, 1, 1) + (2, 0, 0).
    EXPECT_EQ(events, (std::vector<std::string>{"running done", "waiting start", "waiting done"}));
    Frames(120);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(TweenValues, CompletingLoopsLandsWhereTheLastPlayWouldEnd) {
    GameObject* a = scene->CreateGameObject("A");
    GameObject* b = scene->CreateGameObject("B");
    TweenHandle yoyo = Tweens::MoveX(a->transform(), 10, 1).SetLoops(4, LoopType::Yoyo);
    TweenHandle steps = Tweens::MoveX(b->transform(), 10, 1).SetLoops(3, LoopType::Incremental);
    Frames(30);
    // Both are still in their first play. Four Yoyo plays would finish back at 0, and three
    // increments of 10 would finish at 30.
    yoyo.Kill(true);
    steps.Kill(true);
    EXPECT_EQ(a->transform().position().x, 0);
    EXPECT_EQ(b->transform().position().x, 30);
}

TEST_F(TweenValues, DefaultEaseAppliesWhenNoneIsNamedAndCanBeChanged) {
    // The default is shared state that other tests change, so this relies on it being back at
    // OutQuad when a test starts.
    EXPECT_EQ(Tweens::DefaultEase(), Ease::OutQuad);
    GameObject* a = scene->CreateGameObject("A");
    GameObject* b = scene->CreateGameObject("B");
    Tweens::MoveX(a->transform(), 10, 1);
    Tweens::SetDefaultEase(Ease::Linear);
    Tweens::MoveX(b->transform(), 10, 1);
    Tweens::SetDefaultEase(Ease::InQuad);  // tweens already made keep the easing they got
    Frames(30);
    // At half time OutQuad gives 0.5 * 1.5 = 0.75 and Linear gives 0.5. If the later change to
    // InQuad reached them, both would show 2.5.
    EXPECT_NEAR(a->transform().position().x, 7.5f, 1e-4f);
    EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-4f);
}

TEST_F(TweenValues, ScaledTimeFollowsTimeScaleUnlessUnscaled) {
    GameObject* ui = scene->CreateGameObject("Ui");
    Tweens::MoveX(T(), 10, 1).SetEase(Ease::Linear);
    Tweens::MoveX(ui->transform(), 10, 1).SetEase(Ease::Linear).SetUnscaled();
    // Stops scaled time altogether, while the unscaled tween goes on to its halfway point.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(T().position().x, 0);
    EXPECT_NEAR(ui->transform().position().x, 5, 1e-4f);
    Time::SetTimeScale(0.5f);
    Frames(30);
    // 30 frames at half speed add 0.25 s, a quarter of the way to 10. The unscaled tween has had
    // its full 60 frames.
    EXPECT_NEAR(T().position().x, 2.5f, 1e-4f);
    EXPECT_EQ(ui->transform().position().x, 10);
}

// Plain float, Vec3 and Color fields, to try the getter and setter tweens on each value type.
class Gauge : public Component {
    FF_COMPONENT(Gauge)
public:
    float fill = 0;
    Vec3 offset{0};
    Color tint{1, 1, 1, 1};
};

TEST_F(TweenValues, ValuesThroughGetterAndSetterDieWithTheirTarget) {
    // The getters and setters below hold this raw pointer, so binding the tweens to *gauge is what
    // stops the calls once it is destroyed.
    auto* gauge = box->AddComponent<Gauge>();
    Tweens::To(
        *gauge, [gauge] { return gauge->fill; }, [gauge](float v) { gauge->fill = v; }, 1.0f, 1)
        .SetEase(Ease::Linear);
    Tweens::To(
        *gauge, [gauge] { return gauge->offset; }, [gauge](Vec3 v) { gauge->offset = v; }, Vec3(0, 4, 0), 1)
        .SetEase(Ease::Linear);
    Tweens::To(
        *gauge, [gauge] { return gauge->tint; }, [gauge](Color c) { gauge->tint = c; }, Color{1, 0, 0, 0}, 1)
        .SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(gauge->fill, 0.5f, 1e-4f);
    ExpectNear(gauge->offset, Vec3(0, 2, 0));
    EXPECT_NEAR(gauge->tint.g, 0.5f, 1e-4f);
    EXPECT_NEAR(gauge->tint.a, 0.5f, 1e-4f);
    EXPECT_TRUE(Tweens::IsTweening(*gauge));
    EXPECT_FALSE(Tweens::IsTweening(*box));  // bound to the component, not its object

    // Removes the component but not its object, with half of each tween still to run.
    Engine::Get().Destroy(gauge);
    Frames(60);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenValues, KillByTargetTransformOrId) {
    auto* gauge = box->AddComponent<Gauge>();
    float boxValue = 0;
    int completions = 0;
    auto done = [&] { ++completions; };
    TweenHandle followUp;
    Tweens::Move(T(), Vec3(1), 1).OnComplete([&] {
        ++completions;
        followUp = Tweens::LocalMoveZ(T(), 5, 1);  // made while its target's tweens are being killed
    });
    Tweens::Rotate(T(), Vec3(0, 90, 0), 1).OnComplete(done);
    Tweens::ShakeScale(T(), Vec3(1), 1).OnComplete(done);
    TweenHandle value = Tweens::To(
        *box, [&] { return boxValue; }, [&](float v) { boxValue = v; }, 1.0f, 1);
    TweenHandle onGauge = Tweens::To(
        *gauge, [gauge] { return gauge->fill; }, [gauge](float v) { gauge->fill = v; }, 1.0f, 1);
    Frames(1);

    // Ends the move, the rotation and the shake. The tweens bound to the box and the gauge don't
    // count, nor does followUp, which starts during the call and must survive it.
    EXPECT_EQ(Tweens::KillTransformTweens(T(), true), 3);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(T().position(), Vec3(1));
    ExpectNear(T().localScale(), Vec3(1), 1e-6f);  // the shake's offset is gone
    EXPECT_TRUE(followUp.IsActive());
    // Ended by hand so that it can't affect the count expected from Kill(*box).
    followUp.Kill();
    EXPECT_TRUE(value.IsActive());
    EXPECT_EQ(Tweens::Kill(*box), 1);
    EXPECT_FALSE(value.IsActive());
    EXPECT_TRUE(onGauge.IsActive());

    onGauge.SetId("fill");
    Tweens::MoveY(T(), 3, 1).SetId("fill");
    // An id reaches across targets: one tween belongs to the gauge and the other to the transform.
    // The second call finds nothing left and returns 0.
    EXPECT_EQ(Tweens::KillById("fill"), 2);
    EXPECT_EQ(Tweens::KillById("fill"), 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenValues, ZeroLengthEndsAtOnceAndNegativeLengthIsReported) {
    LogCapture log;
    int completions = 0;
    // Endless loops of no length must not spin forever: the tween completes once, on its end
    // value.
    Tweens::MoveX(T(), 3, 0).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    // Logs one error naming the method, then behaves like zero length, so y still becomes 4 and
    // the completion still runs.
    Tweens::MoveY(T(), 4, -1.0f).OnComplete([&] { ++completions; });
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("MoveY"), std::string::npos);
    Frames(1);
    EXPECT_EQ(T().position(), Vec3(3, 4, 0));
    EXPECT_EQ(completions, 2);

    // A zero axis gives no direction to turn about, and an empty getter gives no start to read.
    // Both are refused with a dead handle and one error each, bringing the total to 3.
    EXPECT_FALSE(Tweens::LocalRotateAxis(T(), Vec3(0), 90, 1).IsActive());
    EXPECT_FALSE(Tweens::To(
                     *box, std::function<float()>{}, [](float) {}, 1.0f, 1)
                     .IsActive());
    EXPECT_EQ(log.Errors().size(), 3u);
}

}  // namespace
}  // namespace ff
