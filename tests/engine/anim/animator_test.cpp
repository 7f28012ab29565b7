/*
 * Checks the Animator frame by frame: which clip plays, in which frame its events call methods on
 * a component beside it, and what its keyframes do to an object's pose. The fixture builds a
 * cannon whose Gun logs the frame number of each event, so a test sets a trigger, runs some frames
 * and compares the lists. A frame is 1/60 s and the counter runs on through a test, so an expected
 * number builds on the Frames calls before it. The last test loads Gun and Animator from scene
 * text instead, to cover templates and their copies.
 */
#include "engine/anim/Animator.h"

#include <string>
#include <vector>

#include "../core/TestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"

namespace ff {
namespace {

// Receives the animation events and records the frame each one fired in.
class Gun : public Component {
    FF_COMPONENT(Gun)
public:
    std::vector<uint64_t> flashes, shots;
    std::string onShot;  // what the "Shoot" handler does besides counting

    // Events name their handler by string, so a method missing from this table cannot be called by
    // a clip.
    static void Methods(MethodTable<Gun>& m) {
        m("Flash", &Gun::Flash);
        m("Shoot", &Gun::Shoot);
    }
    void Flash() { flashes.push_back(Time::frameCount()); }
    void Shoot() {
        shots.push_back(Time::frameCount());
        if (onShot == "retrigger") {
            GetComponent<Animator>()->SetTrigger("Fire");
        } else if (onShot == "deactivate") {
            gameObject().SetActive(false);
        } else if (onShot == "destroy") {
            DestroyImmediate(&gameObject());  // this Gun is gone now
        }
    }
};

AnimationClip FireClip() {
    AnimationClip clip;
    clip.name = "Fire";
    clip.length = 0.5f;
    // The later event stands first, so the tests also show that the list need not be sorted by
    // time.
    clip.events = {{0.2f, "Shoot"}, {0.0f, "Flash"}};
    return clip;
}

// The clip order matters to the tests: clips[0] is Idle and clips[1] is Fire, and some tests edit
// them by index before the first frame.
class AnimatorTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        go = scene->CreateGameObject("Cannon");
        // A rest position away from the origin tells an offset added to the pose from one written
        // over it.
        go->transform().SetLocalPosition(Vec3(1, 2, 3));
        gun = go->AddComponent<Gun>();
        animator = go->AddComponent<Animator>();
        AnimationClip idle;
        idle.name = "Idle";
        idle.loop = true;
        animator->clips = {idle, FireClip()};
        animator->triggers = {{"Fire", "Fire"}};
        animator->defaultClip = "Idle";
    }
    GameObject* go = nullptr;
    Gun* gun = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, EachTriggerFiresEachEventOnceAtItsTimeThenGoesBackToIdle) {
    Frames(3);
    EXPECT_EQ(animator->currentClip(), "Idle");

    animator->SetTrigger("Fire");  // between frames 3 and 4
    EXPECT_EQ(animator->currentClip(), "Fire");
    EXPECT_FLOAT_EQ(animator->clipTime(), 0.0f);
    // Fire lasts 0.5 s, or 30 frames, so 40 frames play it out and leave time to return to Idle.
    Frames(40);
    EXPECT_EQ(gun->flashes, (std::vector<uint64_t>{4}));  // time 0: the first step
    EXPECT_EQ(gun->shots, (std::vector<uint64_t>{15}));   // 0.2 s = 12 frames later
    EXPECT_EQ(animator->currentClip(), "Idle");

    animator->SetTrigger("Fire");
    Frames(40);
    EXPECT_EQ(gun->flashes.size(), 2u);
    // The second trigger comes after 3 + 40 = 43 frames, and 43 + 12 = 55.
    EXPECT_EQ(gun->shots, (std::vector<uint64_t>{15, 55}));

    // Scaled time: at half speed the shot comes twice as late.
    Time::SetTimeScale(0.5f);
    animator->SetTrigger("Fire");
    Frames(60);
    // 83 frames have run by now, and at half speed 0.2 s of clip time takes 24 frames instead of
    // 12.
    EXPECT_EQ(gun->shots.back(), 83u + 24u);
    EXPECT_EQ(gun->shots.size(), 3u);
}

TEST_F(AnimatorTest, ATriggerInMidClipRestartsIt) {
    animator->SetTrigger("Fire");
    Frames(6);
    ASSERT_TRUE(gun->shots.empty());
    animator->SetTrigger("Fire");
    EXPECT_FLOAT_EQ(animator->clipTime(), 0.0f);
    // The restart came after frame 6, so the shot is due in frame 6 + 12 = 18; these 11 frames
    // stop at 17, just short of it.
    Frames(11);
    EXPECT_TRUE(gun->shots.empty());  // the restart put the shot 12 frames away again
    Frames(1);
    EXPECT_EQ(gun->shots, (std::vector<uint64_t>{18}));
    EXPECT_EQ(gun->flashes, (std::vector<uint64_t>{1, 7}));

    // After the shot, a restart fires it again: once per play.
    Frames(3);
    animator->SetTrigger("Fire");
    Frames(40);
    // The restart after frame 21 gives a flash in 22 and a shot in 21 + 12 = 33.
    EXPECT_EQ(gun->shots, (std::vector<uint64_t>{18, 33}));
    EXPECT_EQ(gun->flashes.size(), 3u);

    // A handler that retriggers its own clip starts a fresh play; the rest of the old one is dropped.
    gun->onShot = "retrigger";
    animator->SetTrigger("Fire");
    // The trigger falls after frame 61, so the shot comes in 73 and its handler restarts the clip,
    // with a new flash in 74. The next shot would be due in 85; 23 frames stop at 84, before the
    // cycle repeats.
    Frames(23);
    EXPECT_EQ(gun->shots, (std::vector<uint64_t>{18, 33, 73}));
    EXPECT_EQ(gun->flashes, (std::vector<uint64_t>{1, 7, 22, 62, 74}));
    EXPECT_EQ(animator->currentClip(), "Fire");
}

TEST_F(AnimatorTest, ALoopingClipFiresItsEventsOncePerCycle) {
    animator->clips[0].length = 0.25f;
    // The cycle is 15 frames long. Flash is due 6 frames into it, and Shoot sits exactly on the
    // clip's end, where a wrap could easily lose it or fire it twice.
    animator->clips[0].events = {{0.1f, "Flash"}, {0.25f, "Shoot"}};
    Frames(60);
    EXPECT_EQ(gun->flashes, (std::vector<uint64_t>{6, 21, 36, 51}));
    EXPECT_EQ(gun->shots, (std::vector<uint64_t>{15, 30, 45, 60}));
    EXPECT_EQ(animator->currentClip(), "Idle");
}

TEST_F(AnimatorTest, AKeyframeTrackOffsetsTheRestPoseAndPutsItBack) {
    AnimationClip recoil;
    recoil.name = "Recoil";
    recoil.length = 0.3f;
    recoil.positionKeys = {{0.0f, Vec3(0)}, {0.1f, Vec3(0, 0, -0.6f)}, {0.3f, Vec3(0)}};
    recoil.rotationKeys = {{0.0f, Vec3(0)}, {0.1f, Vec3(-12, 0, 0)}, {0.3f, Vec3(0)}};
    // A single key holds its value for the whole clip, so the scale reads 1.2 at any point of the
    // kick.
    recoil.scaleKeys = {{0.1f, Vec3(0.2f)}};
    animator->clips.push_back(recoil);
    animator->triggers.push_back({"Kick", "Recoil"});
    const Quat restRotation = QuatFromEuler(Vec3(0, 30, 0));
    go->transform().SetLocalRotation(restRotation);
    // Read back from the transform, so the later comparison is with the rotation as stored, not as
    // passed in.
    const Quat storedRotation = go->transform().localRotation();
    Frames(1);

    animator->SetTrigger("Kick");
    Frames(3);  // 0.05 s: half way to the deepest point
    EXPECT_NEAR(go->transform().localPosition().z, 3.0f - 0.3f, 1e-4f);
    Frames(3);  // 0.1 s: the deepest point
    EXPECT_NEAR(go->transform().localPosition().z, 3.0f - 0.6f, 1e-4f);
    // The offset is multiplied on the right, so it turns about the object's own axes. A dot
    // product of 1 between unit quaternions means the same rotation.
    EXPECT_NEAR(glm::dot(go->transform().localRotation(), restRotation * QuatFromEuler(Vec3(-12, 0, 0))),
                1.0f, 1e-5f);
    EXPECT_NEAR(go->transform().localScale().x, 1.2f, 1e-5f);

    // Restarting in mid-kick does not pile offsets up.
    animator->SetTrigger("Kick");
    // No frame has run since the trigger, so SetTrigger itself must have taken the old offset
    // away. Otherwise the new play would take the displaced pose for its rest pose.
    EXPECT_EQ(go->transform().localPosition(), Vec3(1, 2, 3));
    Frames(30);
    EXPECT_EQ(go->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(glm::dot(go->transform().localRotation(), storedRotation), 1.0f, 1e-6f);
    EXPECT_EQ(go->transform().localScale(), Vec3(1));
    EXPECT_EQ(animator->currentClip(), "Idle");

    // Game code moving the object in mid-clip keeps its move; the offset still goes.
    animator->SetTrigger("Kick");
    Frames(4);
    go->transform().SetLocalPosition(go->transform().localPosition() + Vec3(2, 0, 0));
    Frames(30);
    // The x moved from 1 to 3 and the z offset is gone. Writing back a saved rest pose would have
    // lost the move, and removing an offset by arithmetic may leave a rounding error, hence the
    // tolerance.
    EXPECT_NEAR(glm::distance(go->transform().localPosition(), Vec3(3, 2, 3)), 0.0f, 1e-5f);

    // Switched off in mid-clip: the pose is put back at once, and the idle clip plays when switched on.
    const Vec3 rest = go->transform().localPosition();
    animator->SetTrigger("Kick");
    Frames(5);
    // Makes sure the clip has really displaced the object, or the check after switching off would
    // prove nothing.
    ASSERT_NE(go->transform().localPosition(), rest);
    go->SetActive(false);
    EXPECT_EQ(go->transform().localPosition(), rest);
    EXPECT_FALSE(animator->isPlaying());
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(animator->currentClip(), "Idle");
}

TEST_F(AnimatorTest, BadNamesGiveOneErrorLineEachAndHandlersMayEndTheAnimator) {
    // Gun has no Reload method, and the trigger below names a clip that does not exist. With the
    // misspelt trigger that makes three different mistakes, each repeated in three rounds.
    animator->clips[1].events.push_back({0.1f, "Reload"});
    animator->triggers.push_back({"Broken", "NoSuchClip"});
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        animator->SetTrigger("Fire");
        animator->SetTrigger("Fier");
        animator->SetTrigger("Broken");
        Frames(40);
    }
    EXPECT_EQ(gun->shots.size(), 3u);  // the bad event does not stop the good ones
    // Nine occurrences give three lines: a mistake is reported the first time only.
    EXPECT_EQ(log.Errors().size(), 3u);
    int reload = 0, fier = 0, broken = 0;
    for (const std::string& line : log.Errors()) {
        reload += line.find("\"Reload\"") != std::string::npos;
        fier += line.find("\"Fier\"") != std::string::npos;
        broken += line.find("\"NoSuchClip\"") != std::string::npos;
    }
    EXPECT_EQ(reload, 1);
    EXPECT_EQ(fier, 1);
    EXPECT_EQ(broken, 1);

    // An event handler may switch the object off or destroy it outright.
    gun->onShot = "deactivate";
    animator->SetTrigger("Fire");
    Frames(20);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(animator->isPlaying());
    go->SetActive(true);
    gun->onShot = "destroy";
    animator->SetTrigger("Fire");
    Frames(20);
    // The object took its components with it, so go, gun and animator now dangle; only the scene
    // may be asked.
    EXPECT_EQ(scene->Find("Cannon"), nullptr);
}

TEST_F(AnimatorTest, SceneFilesDescribeClipsAndCopiesAnimateTheirOwnParts) {
    // Both registrations must come before the load, which finds component types by the names in
    // the text.
    RegisterAnimComponents();
    ComponentRegistry::Get().Register<Gun>();
    const char* text = R"({
      "templates": [{"name": "Turret", "components": [
          {"type": "Gun"},
          {"type": "Animator", "defaultClip": "Idle",
           "clips": [{"name": "Idle", "length": 1, "loop": true},
                     {"name": "Fire", "length": 0.3, "target": "$Turret/Barrel",
                      "events": [{"time": 0.05, "method": "Shoot"}],
                      "positionKeys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.1, "value": [0, 0, -1]},
                                       {"time": 0.3, "value": [0, 0, 0]}]}],
           "triggers": [{"name": "Fire", "clip": "Fire"}]}],
        "children": [{"name": "Barrel", "position": [0, 1, 2]}]}],
      "objects": []})";
    std::string error;
    auto loaded = LoadSceneText(text, "turret.json", ".", "Turrets", 5, error);
    ASSERT_TRUE(loaded) << error;
    Scene& s = Engine::Get().SetActiveScene(std::move(loaded));
    GameObject* turret = s.FindTemplate("Turret");
    // Two copies of one template show whether the "$Turret/Barrel" target is resolved for each
    // copy or still points at the template's barrel.
    GameObject* left = Instantiate(*turret, Vec3(-3, 0, 0), QuatIdentity());
    GameObject* right = Instantiate(*turret, Vec3(3, 0, 0), QuatIdentity());
    Frames(1);

    left->GetComponent<Animator>()->SetTrigger("Fire");
    Frames(6);
    Transform* leftBarrel = left->transform().Find("Barrel");
    // Six frames are 0.1 s, the deepest key: the barrel's z is 2 - 1 = 1. The shot at 0.05 s came
    // in frame 3 of the play.
    EXPECT_NEAR(leftBarrel->localPosition().z, 1.0f, 1e-4f);
    EXPECT_EQ(right->transform().Find("Barrel")->localPosition(), Vec3(0, 1, 2));
    EXPECT_EQ(turret->transform().Find("Barrel")->localPosition(), Vec3(0, 1, 2));
    EXPECT_EQ(left->GetComponent<Gun>()->shots.size(), 1u);
    EXPECT_TRUE(right->GetComponent<Gun>()->shots.empty());
    Frames(20);
    EXPECT_EQ(leftBarrel->localPosition(), Vec3(0, 1, 2));
    EXPECT_EQ(left->GetComponent<Animator>()->currentClip(), "Idle");
}

}  // namespace
}  // namespace ff
