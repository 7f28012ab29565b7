/*
 * Drives a camera rig frame by frame and checks what the real camera shows. Virtual cameras hold a
 * pose, a field of view and noise; the brain picks the current one, blends towards it and writes
 * the result to its own transform and the camera. The fixture supplies a tagged camera with a
 * brain, and the tests add virtual cameras and step time with Frames. The expected numbers rest on
 * 60 frames per second and a blend time of one second, with the frame that notices a switch
 * counting as time zero.
 */
#include "engine/render/CameraRig.h"

#include <cmath>
#include <string>

#include "../core/TestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"

namespace ff {
namespace {

// Gives the angle in degrees between two rotations. The absolute value is needed because q and -q
// are the same rotation, and the clamp keeps a dot product rounded just above 1 from turning acos
// into NaN. For rotations 90 degrees apart the dot is about 0.707, acos gives 45 degrees, and
// doubling gives 90.
float AngleBetween(Quat a, Quat b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}

class CameraRigTest : public test::EngineTest {
protected:
    // The base set-up must run first, since the scene is used right after it. The tag makes this
    // camera the one Camera::main() prefers.
    void SetUp() override {
        test::EngineTest::SetUp();
        GameObject* eye = scene->CreateGameObject("MainCamera");
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
        brain = eye->AddComponent<CameraBrain>();
    }
    VirtualCamera* MakeVirtual(const char* name, Vec3 position, Vec3 euler, float fov, bool on = true) {
        GameObject* go = scene->CreateGameObject(name);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        // The object is switched off before the component is added, so a camera made with on =
        // false does not become live until the test activates it.
        if (!on) go->SetActive(false);
        auto* vcam = go->AddComponent<VirtualCamera>();
        vcam->fieldOfView = fov;
        return vcam;
    }
    Vec3 CameraPosition() const { return camera->transform().position(); }
    Quat CameraRotation() const { return camera->transform().rotation(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraRigTest, SwitchingOnASecondCameraBlendsToItOverTheBlendTime) {
    VirtualCamera* a = MakeVirtual("A", Vec3(0, 2, -10), Vec3(10, 0, 0), 60.0f);
    Frames(1);
    // The first live camera is cut to.
    EXPECT_EQ(brain->liveCamera(), a);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(CameraPosition(), a->transform().position());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);

    const Quat rotationA = a->transform().rotation();
    VirtualCamera* b = MakeVirtual("B", Vec3(8, 6, -2), Vec3(30, 90, 0), 40.0f, false);
    // Both rotations are saved so that the half-way check has fixed ends to measure against.
    const Quat rotationB = b->transform().rotation();
    b->gameObject().SetActive(true);
    Frames(1);  // the switch frame still shows A
    EXPECT_EQ(brain->liveCamera(), b);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_NEAR(glm::distance(CameraPosition(), Vec3(0, 2, -10)), 0.0f, 1e-5f);

    Frames(15);  // a quarter of the way in time: eased, so less than a quarter of the way in space
    const float quarter = CameraPosition().x / 8.0f;
    EXPECT_GT(quarter, 0.05f);
    EXPECT_LT(quarter, 0.25f);

    Frames(15);  // half way
    // Half way, each value is the mean of its ends: x (0 + 8) / 2, y (2 + 6) / 2, field of view
    // (60 + 40) / 2.
    EXPECT_NEAR(CameraPosition().x, 4.0f, 1e-3f);
    EXPECT_NEAR(CameraPosition().y, 4.0f, 1e-3f);
    EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-3f);
    const float total = AngleBetween(rotationA, rotationB);
    // Being half the total angle from both ends shows that the turn takes the direct arc and has
    // reached its middle.
    EXPECT_NEAR(AngleBetween(CameraRotation(), rotationA), total / 2, 0.05f);
    EXPECT_NEAR(AngleBetween(CameraRotation(), rotationB), total / 2, 0.05f);

    // These bring the time since the switch to 15 + 15 + 29 = 59 frames, one short of the full
    // second, so the blend must still be running.
    Frames(29);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_LT(CameraPosition().x, 8.0f);
    Frames(1);  // blendTime (1 s) after the switch
    EXPECT_FALSE(brain->isBlending());
    EXPECT_NEAR(glm::distance(CameraPosition(), Vec3(8, 6, -2)), 0.0f, 1e-5f);
    EXPECT_NEAR(AngleBetween(CameraRotation(), rotationB), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);

    // After the blend the camera follows the live camera exactly.
    b->transform().SetPosition(Vec3(1, 1, 1));
    Frames(1);
    EXPECT_EQ(CameraPosition(), Vec3(1, 1, 1));
}

TEST_F(CameraRigTest, TheLiveCameraIsTheHighestPriorityThenTheMostRecentlySwitchedOn) {
    VirtualCamera* a = MakeVirtual("A", Vec3(0), Vec3(0), 60.0f);
    VirtualCamera* b = MakeVirtual("B", Vec3(0), Vec3(0), 60.0f);
    VirtualCamera* c = MakeVirtual("C", Vec3(0), Vec3(0), 60.0f);
    // The cameras were switched on in the order A, B, C, so the last one made wins.
    EXPECT_EQ(VirtualCamera::Current(), c);

    c->SetEnabled(false);
    EXPECT_EQ(VirtualCamera::Current(), b);
    // Switching the whole object off and on counts as recent activity, just like toggling the
    // component.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    EXPECT_EQ(VirtualCamera::Current(), a);
    c->SetEnabled(true);
    EXPECT_EQ(VirtualCamera::Current(), c);
    // Moves B ahead of the others without switching it off and on.
    b->Prioritize();
    EXPECT_EQ(VirtualCamera::Current(), b);

    // Priority beats recency, and is read live.
    a->priority = 20;
    EXPECT_EQ(VirtualCamera::Current(), a);
    // C becomes the most recent again, but A's higher priority hides that until it is lowered
    // below.
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_EQ(VirtualCamera::Current(), a);
    a->priority = 0;
    EXPECT_EQ(VirtualCamera::Current(), c);

    Frames(1);
    EXPECT_EQ(brain->liveCamera(), c);
    DestroyImmediate(&c->gameObject());
    // B is next because it was prioritised after A was last switched on.
    EXPECT_EQ(VirtualCamera::Current(), b);
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), b);

    b->SetEnabled(false);
    a->SetEnabled(false);
    EXPECT_EQ(VirtualCamera::Current(), nullptr);
}

TEST_F(CameraRigTest, NoiseIsExactlyOffAtZeroGainsAndSmoothAndBoundedWhenOn) {
    VirtualCamera* vcam = MakeVirtual("Shaky", Vec3(1, 2, 3), Vec3(15, 40, 0), 55.0f);
    vcam->noise.positionAmplitude = Vec3(0.2f, 0.1f, 0.05f);
    vcam->noise.rotationAmplitude = Vec3(2.0f, 3.0f, 1.0f);
    vcam->noise.frequency = 2.0f;
    const Vec3 restPosition = vcam->transform().position();
    const Quat restRotation = vcam->transform().rotation();

    vcam->amplitudeGain = 0.0f;
    vcam->frequencyGain = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        // Exact equality is intended: with zero gains the noise must leave the pose untouched, not
        // merely add something tiny.
        ASSERT_EQ(CameraPosition(), restPosition);
        ASSERT_EQ(CameraRotation(), restRotation);
    }

    struct Case {
        float amplitudeGain, frequencyGain;
    };
    for (Case c : {Case{1.0f, 1.0f}, Case{2.5f, 0.5f}, Case{0.5f, 3.0f}}) {
        SCOPED_TRACE("gains " + std::to_string(c.amplitudeGain) + " " + std::to_string(c.frequencyGain));
        vcam->amplitudeGain = c.amplitudeGain;
        vcam->frequencyGain = c.frequencyGain;
        // The amplitude gain scales the limits, so with a gain of 2.5 the x offset may reach 0.2 *
        // 2.5 = 0.5.
        const Vec3 posLimit = vcam->noise.positionAmplitude * c.amplitudeGain;
        const Vec3 rotLimit = vcam->noise.rotationAmplitude * c.amplitudeGain;
        // Fastest wobble (sqrt 7 times the base, detuned by at most 9%) bounds the change per frame.
        const float perFrame = 2.0f * 3.14159265f * 2.0f * 2.65f * 1.09f * c.frequencyGain / 60.0f;
        // A sine wave changes at most by its amplitude times its angular speed. With both gains at
        // 1, perFrame is about 0.605, so x, limited to 0.2, may move by about 0.121 in one frame.
        Vec3 maxSeen(0.0f), previous = vcam->NoisePositionOffset();
        float maxTurn = 0.0f;
        for (int i = 0; i < 240; ++i) {
            Frames(1);
            // The position offset is in the camera's own axes, which is why it is turned by the
            // rest rotation before being compared with the world position.
            Vec3 offset = vcam->NoisePositionOffset();
            Vec3 turn = vcam->NoiseRotationOffset();
            for (int axis = 0; axis < 3; ++axis) {
                ASSERT_LE(std::fabs(offset[axis]), posLimit[axis] + 1e-6f);
                ASSERT_LE(std::fabs(turn[axis]), rotLimit[axis] + 1e-5f);
                ASSERT_LE(std::fabs(offset[axis] - previous[axis]), posLimit[axis] * perFrame + 1e-6f);
                maxSeen[axis] = std::max(maxSeen[axis], std::fabs(offset[axis]));
            }
            maxTurn = std::max(maxTurn, std::fabs(turn.y));
            previous = offset;
            // The camera shows the noisy pose.
            ASSERT_NEAR(glm::distance(CameraPosition(), restPosition + restRotation * offset), 0.0f, 1e-5f);
        }
        // The upper bounds alone would pass with no noise at all, so within 240 frames, or 4
        // seconds, every axis must also reach 30% of its limit.
        for (int axis = 0; axis < 3; ++axis) EXPECT_GT(maxSeen[axis], posLimit[axis] * 0.3f);
        EXPECT_GT(maxTurn, rotLimit.y * 0.3f);
        EXPECT_GT(AngleBetween(CameraRotation(), restRotation), 0.0f);
    }

    // Frequency gain 0 holds the current offset; amplitude gain 0 removes it exactly.
    vcam->frequencyGain = 0.0f;
    // One frame runs with the frequency gain at 0 before the offset is read, so the value held is
    // one taken after the change.
    Frames(1);
    const Vec3 held = vcam->NoisePositionOffset();
    Frames(30);
    EXPECT_EQ(vcam->NoisePositionOffset(), held);
    vcam->amplitudeGain = 0.0f;
    vcam->frequencyGain = 1.0f;
    Frames(1);
    EXPECT_EQ(CameraPosition(), restPosition);
    EXPECT_EQ(CameraRotation(), restRotation);
}

TEST_F(CameraRigTest, AChangeInMidBlendOrALostSourceNeverMakesTheViewJump) {
    MakeVirtual("A", Vec3(0, 0, 0), Vec3(0), 60.0f);
    Frames(1);
    VirtualCamera* b = MakeVirtual("B", Vec3(10, 0, 0), Vec3(0, 90, 0), 30.0f);
    // One switch frame and 19 frames of blending leave the view well between A and B when C takes
    // over.
    Frames(20);
    const Vec3 beforeSwitch = CameraPosition();
    const float fovBeforeSwitch = camera->fieldOfView;

    VirtualCamera* c = MakeVirtual("C", Vec3(0, 10, 0), Vec3(45, 0, 0), 70.0f);
    Frames(1);
    EXPECT_EQ(brain->liveCamera(), c);
    // The new blend must start from the pose on show, not from B's own pose, or the view would
    // jump.
    EXPECT_NEAR(glm::distance(CameraPosition(), beforeSwitch), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, fovBeforeSwitch);
    Frames(60);
    EXPECT_NEAR(glm::distance(CameraPosition(), Vec3(0, 10, 0)), 0.0f, 1e-5f);

    // Back to B, then its source (C) disappears in mid-blend: the blend goes on from where C was.
    c->SetEnabled(false);
    // One frame notices the switch and 30 make half a second, so x is half way between C's 0 and
    // B's 10.
    Frames(1 + 30);
    const Vec3 midway = CameraPosition();
    EXPECT_NEAR(midway.x, 5.0f, 1e-3f);
    DestroyImmediate(&c->gameObject());
    Frames(1);
    // C and B are about 14.1 units apart, so jumping to either end would move the view by about
    // 7.1, far beyond this limit.
    EXPECT_LT(glm::distance(CameraPosition(), midway), 0.5f);
    Frames(30);
    EXPECT_NEAR(glm::distance(CameraPosition(), b->transform().position()), 0.0f, 1e-5f);
}

TEST_F(CameraRigTest, BlendsRunInScaledTimeUnlessToldOtherwiseAndZeroBlendTimeCuts) {
    MakeVirtual("A", Vec3(0), Vec3(0), 60.0f);
    Frames(1);
    // At time scale 0 the switch to B is noticed, but the blend gains no time and stays at A.
    Time::SetTimeScale(0.0f);
    MakeVirtual("B", Vec3(6, 0, 0), Vec3(0), 60.0f);
    Frames(30);
    EXPECT_EQ(CameraPosition(), Vec3(0));
    brain->ignoreTimeScale = true;
    Frames(30);
    // The frozen frames count for nothing, so 30 unscaled frames give half of the way to x = 6.
    EXPECT_NEAR(CameraPosition().x, 3.0f, 1e-3f);

    // Set before C appears, so that the switch to C is the one that cuts.
    brain->blendTime = 0.0f;
    MakeVirtual("C", Vec3(0, 0, 9), Vec3(0), 60.0f);
    Frames(1);
    EXPECT_EQ(CameraPosition(), Vec3(0, 0, 9));
    EXPECT_FALSE(brain->isBlending());
}

TEST_F(CameraRigTest, WithoutACameraOnlyTheTransformIsDrivenAndOneErrorSaysSo) {
    GameObject* rig = scene->CreateGameObject("Rig");
    rig->AddComponent<CameraBrain>();
    // Switching this object off takes away the only camera and also its brain, so the single error
    // comes from the rig's brain alone.
    camera->gameObject().SetActive(false);
    MakeVirtual("A", Vec3(3, 0, 0), Vec3(0), 60.0f);
    LogCapture log;
    Frames(5);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(rig->transform().position(), Vec3(3, 0, 0));
}

TEST_F(CameraRigTest, SceneFilesDescribeVirtualCamerasAndTheirNoise) {
    // Both registrations come before the load, as the text names component types by string.
    RegisterCameraComponents();
    RegisterCameraRigComponents();
    const char* text = R"({"objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain", "blendTime": 0.5}]},
        {"name": "Aim", "position": [0, 3, -7], "components": [{"type": "VirtualCamera", "priority": 12,
          "fieldOfView": 45, "amplitudeGain": 0, "frequencyGain": 0,
          "noise": {"positionAmplitude": [0.1, 0.1, 0], "rotationAmplitude": [1, 1, 0.5], "frequency": 1.5}}]}]})";
    std::string error;
    auto loaded = LoadSceneText(text, "rig.json", ".", "Rig", 4, error);
    ASSERT_TRUE(loaded) << error;
    // The fixture's camera and brain were made in the earlier scene, so the checks below go
    // through s and Camera::main() instead.
    Scene& s = Engine::Get().SetActiveScene(std::move(loaded));
    auto* vcam = s.Find("Aim")->GetComponent<VirtualCamera>();
    ASSERT_NE(vcam, nullptr);
    EXPECT_EQ(vcam->priority, 12);
    EXPECT_FLOAT_EQ(vcam->noise.frequency, 1.5f);
    EXPECT_EQ(vcam->noise.rotationAmplitude, Vec3(1, 1, 0.5f));
    EXPECT_FLOAT_EQ(s.Find("Eye")->GetComponent<CameraBrain>()->blendTime, 0.5f);
    // One frame is enough despite the 0.5 s blend time, because the first live camera is cut to.
    // The zero gains let the position match exactly although noise amplitudes are set.
    Frames(1);
    EXPECT_EQ(Camera::main()->transform().position(), Vec3(0, 3, -7));
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 45.0f);
}

}  // namespace
}  // namespace ff
