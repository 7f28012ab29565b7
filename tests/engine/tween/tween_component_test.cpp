// Tween components: scene data, autoplay, restart by id from the captured start, kills.
#include <string>

#include "TweenTestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/tween/TweenComponent.h"

namespace ff {
namespace {

using test::ExpectNear;

// Drives TweenComponent the way a scene does: fields are filled in, the first frame runs Start,
// and autoPlay decides whether the tween begins there. After that, tests restart and kill by id on
// the owning object, or call the methods by name. The later tests feed JSON through LoadSceneText,
// checking both the values that arrive and the errors for names that don't exist. Frame counts
// therefore include one extra frame for Start whenever a tween plays by itself.
class TweenComponents : public test::TweenTest {
protected:
    // The base goes first, as it sets up the scene and box the tests use. This runs before every
    // test, so RegisterTweenComponents has to tolerate being called repeatedly in one process.
    void SetUp() override {
        TweenTest::SetUp();
        RegisterTweenComponents();
    }

    // Fields are set after AddComponent, which works because autoplay waits for Start on the next
    // frame. Callers can still change delay, relative or autoPlay on the returned component until
    // then. Linear ease makes the value at half time half the distance.
    TweenComponent* Add(GameObject* go, std::string id, TweenType type, Vec3 end, float duration) {
        auto* c = go->AddComponent<TweenComponent>();
        c->id = std::move(id);
        c->type = type;
        c->endValue = end;
        c->duration = duration;
        c->ease = Ease::Linear;
        return c;
    }
};

TEST_F(TweenComponents, RestartByIdPlaysAgainFromTheStartCapturedOnTheFirstPlay) {
    T().SetPosition(Vec3(1, 0, 0));
    TweenComponent* move = Add(box, "Rise", TweenType::Move, Vec3(0, 4, 0), 1);
    move->relative = true;
    move->delay = 0.25f;
    TweenComponent* grow = Add(box, "Grow", TweenType::Scale, Vec3(2), 1);
    grow->autoPlay = false;
    Frames(10);
    T().SetPosition(Vec3(2, 0, 0));  // moved during the delay: the first play starts from here
    // That makes 46 frames in all: 1 for Start, 15 of delay and 30 of the move's 60, so y has
    // risen by half of 4.
    Frames(36);                      // Start, the 0.25 s delay, then 0.5 s of the move
    ExpectNear(T().position(), Vec3(2, 2, 0));
    EXPECT_FALSE(grow->isPlaying());

    EXPECT_TRUE(TweenComponent::RestartById(*box, "Rise"));
    ExpectNear(T().position(), Vec3(2, 0, 0));  // back at the start at once
    // A restart waits out the delay again, 15 frames, then needs the full 60. There is no Start
    // frame this time, since the component has already started.
    Frames(15 + 60);
    // Relative to the captured start, not to where it was when restarted.
    ExpectNear(T().position(), Vec3(2, 4, 0));
    EXPECT_FALSE(move->isPlaying());

    // Grow has never played, so a restart must also work as a first play. An id that matches
    // nothing returns false.
    EXPECT_TRUE(TweenComponent::RestartById(*box, "Grow"));
    EXPECT_FALSE(TweenComponent::RestartById(*box, "Sink"));
    Frames(60);
    EXPECT_EQ(T().localScale(), Vec3(2));
}

TEST_F(TweenComponents, EveryComponentWithTheIdRestartsAndKillsStopThem) {
    TweenComponent* a = Add(box, "Pulse", TweenType::LocalMove, Vec3(1, 0, 0), 1);
    TweenComponent* b = Add(box, "Pulse", TweenType::LocalRotate, Vec3(0, 90, 0), 1);
    TweenComponent* other = Add(box, "Other", TweenType::Scale, Vec3(3), 1);
    for (TweenComponent* c : {a, b, other}) c->autoPlay = false;
    // Gets Start out of the way with autoPlay off, so whatever plays afterwards was started by the
    // calls below.
    Frames(1);
    EXPECT_TRUE(TweenComponent::RestartById(*box, "Pulse"));
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_FALSE(other->isPlaying());
    Frames(30);
    EXPECT_TRUE(TweenComponent::KillById(*box, "Pulse"));
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    Frames(30);
    EXPECT_NEAR(T().localPosition().x, 0.5f, 1e-4f);  // stopped where it was

    other->Play();
    a->Play();
    // Counts the tweens that were stopped, not the components: b also sits on the box but is idle,
    // so the result is 2.
    EXPECT_EQ(TweenComponent::KillAll(*box), 2);
    EXPECT_FALSE(TweenComponent::KillById(*box, "Missing"));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenComponents, ShakeEndsWhereItStartedEvenWhenRestartedMidway) {
    T().SetLocalPosition(Vec3(4, 1, -2));
    TweenComponent* shake = Add(box, "Shake", TweenType::ShakePosition, Vec3(1, 1, 0), 0.5f);
    shake->strength = 0.4f;
    Frames(11);  // started on frame 1, shaking since frame 2
    EXPECT_GT(glm::length(T().localPosition() - Vec3(4, 1, -2)), 1e-3f);
    EXPECT_EQ(T().localPosition().z, -2);  // no size on that axis
    EXPECT_TRUE(TweenComponent::RestartById(*box, "Shake"));
    // The restart must take the old offset away before shaking again. If it took the shaken
    // position as its new start, the box would end away from (4, 1, -2).
    ExpectNear(T().localPosition(), Vec3(4, 1, -2), 1e-5f);
    Frames(30);
    EXPECT_FALSE(shake->isPlaying());
    ExpectNear(T().localPosition(), Vec3(4, 1, -2), 1e-5f);
}

TEST_F(TweenComponents, LoadsFromSceneDataAndPlaysWhenTheObjectStarts) {
    // Spin names no ease, so it must pick up this default, while Sink's own Linear must win over
    // it.
    Tweens::SetDefaultEase(Ease::InOutSine);
    const char* text = R"({"objects": [
        {"name": "Fort", "position": [0, 5, 0], "components": [
          {"type": "TweenComponent", "id": "Sink", "tweenType": "Move", "endValue": [0, -5, 0],
           "duration": 0.5, "relative": true, "loops": 2, "loopType": "Yoyo", "ease": "Linear"},
          {"type": "TweenComponent", "id": "Spin", "tweenType": "LocalRotate", "endValue": [0, 720, 0],
           "rotateMode": "FastBeyond360", "autoPlay": false, "strength": 2, "vibrato": 4, "unscaled": true}
        ]}]})";
    std::string error;
    auto loaded = LoadSceneText(text, "fort.json", ".", "Fort", 2, error);
    ASSERT_TRUE(loaded) << error;
    // Ownership of the scene passes to the engine here, so the test goes on through the returned
    // reference and not through loaded.
    Scene& s = Engine::Get().SetActiveScene(std::move(loaded));
    GameObject* fort = s.Find("Fort");
    ASSERT_NE(fort, nullptr);
    auto tweens = fort->GetComponents<TweenComponent>();
    ASSERT_EQ(tweens.size(), 2u);
    EXPECT_EQ(tweens[0]->type, TweenType::Move);
    EXPECT_EQ(tweens[0]->loopType, LoopType::Yoyo);
    EXPECT_EQ(tweens[1]->ease, Ease::InOutSine);  // named none: the project default
    EXPECT_EQ(tweens[1]->rotateMode, RotateMode::FastBeyond360);
    EXPECT_TRUE(tweens[1]->unscaled);
    EXPECT_EQ(tweens[1]->vibrato, 4);

    Frames(1);  // Start: the sink plays, the spin waits
    EXPECT_TRUE(tweens[0]->isPlaying());
    EXPECT_FALSE(tweens[1]->isPlaying());
    // 30 steps finish the first play: relative to y = 5, an end of -5 gives 0. The second, Yoyo
    // play takes another 30 to bring it back to 5.
    Frames(30);
    ExpectNear(fort->transform().position(), Vec3(0, 0, 0));
    Frames(30);
    ExpectNear(fort->transform().position(), Vec3(0, 5, 0));
}

// One unknown enum name makes the load return null, and the error must give the path to the field
// and the type it expected.
TEST_F(TweenComponents, BadNamesInSceneDataStopTheLoad) {
    const struct {
        const char* field;
        const char* expected;
    } cases[] = {
        {R"("ease": "OutQuadd")", "/objects/0/components/0/ease: expected a ff::Ease"},
        {R"("tweenType": "Wobble")", "/objects/0/components/0/tweenType: expected a ff::TweenType"},
        {R"("loopType": "PingPong")", "/objects/0/components/0/loopType: expected a ff::LoopType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string text =
            std::string(R"({"objects": [{"components": [{"type": "TweenComponent", )") + c.field + "}]}]}";
        std::string error;
        EXPECT_FALSE(LoadSceneText(text, "bad.json", ".", "Bad", 0, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(TweenComponents, EaseNamesInSceneDataMatchTheEasingNames) {
    const EnumInfo& info = EnumTraits<Ease>::Info();
    // The loop below visits just the names present in the table, so this size check is what
    // catches an easing missing from it.
    ASSERT_EQ(info.values.size(), static_cast<size_t>(EaseCount));
    for (const auto& [name, value] : info.values) {
        EXPECT_EQ(EaseName(static_cast<Ease>(value)), name);
    }
}

TEST_F(TweenComponents, ScenesCallTheMethodsByNameAndCopiesStartFresh) {
    TweenComponent* move = Add(box, "Go", TweenType::LocalMove, Vec3(3, 0, 0), 0.5f);
    move->autoPlay = false;
    Frames(1);
    EXPECT_TRUE(move->CallMethod("Restart", MethodArg{}));
    EXPECT_TRUE(move->isPlaying());
    // Copied while the original is playing. The settings come along but the running tween does
    // not, and with autoPlay off nothing starts it on the copy.
    GameObject* copy = Instantiate(*box);
    auto* copied = copy->GetComponent<TweenComponent>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->id, "Go");
    EXPECT_EQ(copied->endValue, Vec3(3, 0, 0));
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_TRUE(move->CallMethod("Kill", MethodArg{}));
    EXPECT_FALSE(move->isPlaying());
}

}  // namespace
}  // namespace ff
