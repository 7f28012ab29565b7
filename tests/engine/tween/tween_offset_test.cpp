// Shakes and punches: offsets on top of the current value that compose with other moves and leave
// nothing behind.
#include <functional>
#include <string>

#include "TweenTestSupport.h"

namespace ff {
namespace {

using test::ExpectNear;

// Checks that a shake or punch adds an offset to whatever the transform holds and takes exactly
// that offset away again when it ends or is killed. The tests compare the transform with where it
// would be without the offset: a saved snapshot, a move computed by hand, or the distance walked
// by a component.
class TweenOffsets : public test::TweenTest {};

struct State {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
State Read(const Transform& t) {
    return {t.localPosition(), t.localRotation(), t.localScale()};
}
// Meant for comparison with zero, since it adds lengths to a rotation term. A quaternion and its
// negative are the same rotation, hence the absolute value of the dot product.
float Distance(const State& a, const State& b) {
    return glm::length(a.position - b.position) + glm::length(a.scale - b.scale) +
           (1.0f - std::fabs(glm::dot(a.rotation, b.rotation)));
}

TEST_F(TweenOffsets, EveryKindMovesThenEndsOrIsKilledWhereItStarted) {
    struct Case {
        const char* name;
        std::function<TweenHandle(Transform&)> start;
    };
    const Case cases[] = {
        {"ShakePosition", [](Transform& t) { return Tweens::ShakePosition(t, Vec3(0.5f), 1); }},
        {"ShakeRotation", [](Transform& t) { return Tweens::ShakeRotation(t, Vec3(0, 30, 10), 1); }},
        {"ShakeScale", [](Transform& t) { return Tweens::ShakeScale(t, Vec3(0.3f), 1, 6); }},
        {"PunchPosition", [](Transform& t) { return Tweens::PunchPosition(t, Vec3(0, 1, 0), 1, 4); }},
        {"PunchScale", [](Transform& t) { return Tweens::PunchScale(t, Vec3(0.5f), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* ends = scene->CreateGameObject("Ends");
        GameObject* killed = scene->CreateGameObject("Killed");
        for (GameObject* go : {ends, killed}) {
            go->transform().SetLocalPosition(Vec3(1, 2, 3));
            go->transform().SetLocalEulerAngles(Vec3(0, 40, 0));
            go->transform().SetLocalScale(Vec3(2));
        }
        // Serves for both objects, which were given the same starting transform.
        const State before = Read(ends->transform());
        int completions = 0;
        c.start(ends->transform()).OnComplete([&] { ++completions; });
        TweenHandle h = c.start(killed->transform());
        Frames(7);
        EXPECT_GT(Distance(Read(ends->transform()), before), 1e-3f);
        // A plain kill leaves an ordinary tween's value where it is, but here it must still remove
        // the offset.
        h.Kill();
        EXPECT_LT(Distance(Read(killed->transform()), before), 1e-5f);
        Frames(53);
        EXPECT_EQ(completions, 1);
        EXPECT_LT(Distance(Read(ends->transform()), before), 1e-5f);
    }
}

TEST_F(TweenOffsets, ShakeComposesWithAMoveThatStartsAndEndsUnderIt) {
    T().SetPosition(Vec3(1, 2, 3));
    Tweens::ShakePosition(T(), Vec3(0.5f), 1.5f, 30);
    // Starts while the shake is on, so its start must be read without the shake's offset.
    Tweens::MoveY(T(), -5, 1).SetRelative().SetDelay(0.25f).SetEase(Ease::Linear);
    float largest = 0;
    for (int frame = 1; frame <= 90; ++frame) {
        Frames(1);
        // The move waits 15 frames and then takes 60. At frame 45 that is 2 - 5 * 30 / 60 = -0.5.
        const float moveY = 2 - 5 * std::clamp((frame - 15) / 60.0f, 0.0f, 1.0f);
        const Vec3 offset = T().position() - Vec3(1, moveY, 3);
        largest = std::max(largest, glm::length(offset));
        ASSERT_LE(std::fabs(offset.x), 0.5f + 1e-4f) << "frame " << frame;
        ASSERT_LE(std::fabs(offset.y), 0.5f + 1e-4f) << "frame " << frame;
    }
    // Without this, a shake that never moved anything would pass the upper limits above.
    EXPECT_GT(largest, 0.05f);
    ExpectNear(T().position(), Vec3(1, -3, 3), 1e-5f);
}

// Game code that moves its object a little every frame, as units walk.
class Walker : public Component {
    FF_COMPONENT(Walker)
public:
    // Reads the position with any shake offset still in it and writes it back, so the shake may
    // remove only its own offset. Restoring a remembered start would wipe out the steps walked.
    void Update() override { transform().SetLocalPosition(transform().localPosition() + Vec3(0.1f, 0, 0)); }
};

TEST_F(TweenOffsets, ShakeDoesNotGetBakedIntoMovesMadeByGameCode) {
    box->AddComponent<Walker>();
    Frames(1);  // the walker starts
    // Read after the walker's first frame, so the 60 steps of 0.1 counted from here make 6.
    const float x0 = T().position().x;
    Tweens::ShakePosition(T(), Vec3(1, 0, 1), 1);
    Frames(60);
    ExpectNear(T().position(), Vec3(x0 + 6.0f, 0, 0), 1e-4f);
}

}  // namespace
}  // namespace ff
