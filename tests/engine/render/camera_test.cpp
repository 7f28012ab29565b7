/*
 * Checks how a camera turns world points into screen pixels and depth, how it turns pixels back
 * into rays, and which camera counts as the main one. The fixture places cameras by an eye and a
 * target, and the tests compare projected points with positions worked out by hand. Screen size is
 * static state, so a test that changes it affects later projections until it is set again. Pixels
 * count from the bottom left with y growing upwards, and z carries the depth. The later tests
 * cover rejected settings, narrow screens and a camera described in scene text.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "../core/TestSupport.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"

namespace ff {
namespace {

class CameraTest : public test::EngineTest {
protected:
    // The screen size is not tied to a test's scene, so it is put back here. Tests that expect a
    // centre of (540, 960), or that read the size after a refused change, depend on 1080 x 1920.
    void TearDown() override {
        Camera::SetScreenSize(1080, 1920);
        test::EngineTest::TearDown();
    }
    // A camera placed at `eye` looking at `target`.
    Camera* MakeCamera(Vec3 eye, Vec3 target, const char* name = "Camera") {
        GameObject* go = scene->CreateGameObject(name);
        go->transform().SetPosition(eye);
        // The look direction is the difference of the two points, so eye and target must not
        // coincide.
        go->transform().SetRotation(QuatLookRotation(target - eye));
        return go->AddComponent<Camera>();
    }
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, KnownPointsLandWhereTheyShould) {
    const Vec3 eye(3, 5, -8), target(1, 0, 2);
    Camera* cam = MakeCamera(eye, target);
    const Transform& t = cam->transform();
    const float distance = glm::length(target - eye);

    // The target lies on the view axis, so it lands at half of 1080 x 1920, and its depth is the
    // whole distance, sqrt(4 + 25 + 100), about 11.36.
    ExpectNear(cam->WorldToScreenPoint(target), Vec3(540, 960, distance), 1e-2f);

    // A sideways step is perpendicular to the view direction, so only x may change; y and the
    // depth must stay as they were.
    Vec3 right = cam->WorldToScreenPoint(target + t.right() * 2.0f);
    EXPECT_GT(right.x, 540.0f + 10.0f);
    EXPECT_NEAR(right.y, 960.0f, 1e-2f);
    EXPECT_NEAR(right.z, distance, 1e-3f);

    Vec3 above = cam->WorldToScreenPoint(target + t.up() * 2.0f);
    EXPECT_GT(above.y, 960.0f + 10.0f);
    EXPECT_NEAR(above.x, 540.0f, 1e-2f);

    // Depth is measured along the view direction, not as a distance.
    Vec3 aside = cam->WorldToScreenPoint(eye + t.forward() * 4.0f + t.right() * 3.0f);
    // The point is 5 units from the eye (a 3-4-5 triangle), which tells the two measures apart.
    EXPECT_NEAR(aside.z, 4.0f, 1e-4f);

    // Behind the camera the depth goes negative, so its sign tells whether a point is in front.
    EXPECT_NEAR(cam->WorldToScreenPoint(eye - t.forward() * 6.0f + t.up()).z, -6.0f, 1e-4f);

    // A point in the camera's own plane still gives finite numbers.
    Vec3 inPlane = cam->WorldToScreenPoint(eye + t.right());
    // The depth here is zero, so an unguarded perspective divide would give infinity or NaN.
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
    EXPECT_NEAR(inPlane.z, 0.0f, 1e-4f);
}

TEST_F(CameraTest, ProjectionFollowsANonDefaultScreenSize) {
    Camera::SetScreenSize(800, 400);
    Camera* cam = MakeCamera(Vec3(0), Vec3(0, 0, 1));
    cam->fieldOfView = 90.0f;
    cam->nearClip = 0.5f;
    cam->farClip = 50.0f;

    Mat4 p = cam->ProjectionMatrix();
    // The matrix is indexed by column, then row. The vertical scale is 1 / tan(fov / 2), and the
    // horizontal one is that divided by the aspect, 800 / 400 = 2.
    EXPECT_NEAR(p[1][1], 1.0f, 1e-5f);  // tan(45 degrees) = 1
    EXPECT_NEAR(p[0][0], 0.5f, 1e-5f);  // aspect 2
    // Near and far map to the ends of the clip depth range.
    Vec4 nearClip = p * cam->ViewMatrix() * Vec4(0, 0, 0.5f, 1);
    Vec4 farClip = p * cam->ViewMatrix() * Vec4(0, 0, 50.0f, 1);
    EXPECT_NEAR(nearClip.z / nearClip.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farClip.z / farClip.w, 1.0f, 1e-4f);

    // With a 90 degree view the top edge is where y / z = 1 and the side edges are where x / z = 2
    // or -2. So (1, 0, 1) is half way from the centre to the right edge: 400 + 0.5 * 400 = 600.
    ExpectNear(cam->WorldToScreenPoint(Vec3(0, 0, 5)), Vec3(400, 200, 5), 1e-3f);
    ExpectNear(cam->WorldToScreenPoint(Vec3(0, 3, 3)), Vec3(400, 400, 3), 1e-3f);  // top edge
    ExpectNear(cam->WorldToScreenPoint(Vec3(-2, -1, 1)), Vec3(0, 0, 1), 1e-3f);    // bottom-left corner
    ExpectNear(cam->WorldToScreenPoint(Vec3(1, 0, 1)), Vec3(600, 200, 1), 1e-3f);
}

TEST_F(CameraTest, ScreenPointToRayGoesBackThroughTheWorldPoint) {
    Camera::SetScreenSize(720, 1280);
    Camera* cam = MakeCamera(Vec3(-2, 6, -9), Vec3(0, 0, 0));
    cam->fieldOfView = 50.0f;

    Ray centre = cam->ScreenPointToRay(Vec2(360, 640));
    ExpectNear(centre.direction, cam->transform().forward(), 1e-5f);
    // Rays start on the near plane, not at the eye.
    ExpectNear(centre.origin, cam->transform().position() + cam->transform().forward() * cam->nearClip,
               1e-4f);

    for (Vec3 world : {Vec3(1.5f, 0.2f, 3.0f), Vec3(-4, -1, 2), Vec3(0.3f, 2.5f, -1)}) {
        Vec3 screen = cam->WorldToScreenPoint(world);
        ASSERT_GT(screen.z, 0.0f);
        Ray ray = cam->ScreenPointToRay(screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The dot product gives the point on the ray closest to the world point; the two coincide
        // only if the ray really passes through it.
        float along = glm::dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 1e-3f);
    }
}

TEST_F(CameraTest, MainPrefersTheTaggedLiveCameraElseTheFirstLiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera(Vec3(0), Vec3(0, 0, 1), "First");
    Camera* second = MakeCamera(Vec3(0), Vec3(0, 0, 1), "Second");
    Camera* tagged = MakeCamera(Vec3(0), Vec3(0, 0, 1), "Tagged");
    // With no tag in play, creation order decides.
    EXPECT_EQ(Camera::main(), first);

    tagged->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);

    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    tagged->SetEnabled(true);
    // The tagged and the first camera are now both on inactive objects, which leaves the second
    // although the others' components are enabled.
    tagged->gameObject().SetActive(false);
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), second);

    DestroyImmediate(&second->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    tagged->gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), tagged);
}

TEST_F(CameraTest, BadSettingsAreRefusedOrClampedWithOneErrorLine) {
    LogCapture log;
    Camera::SetScreenSize(0, 500);
    Camera::SetScreenSize(640, -1);
    EXPECT_EQ(log.Errors().size(), 2u);
    // A refused size must leave the previous one whole, including the valid half of each bad pair.
    EXPECT_EQ(Camera::ScreenWidth(), 1080);
    EXPECT_EQ(Camera::ScreenHeight(), 1920);

    log.Clear();
    Camera* cam = MakeCamera(Vec3(0), Vec3(0, 0, 1));
    cam->fieldOfView = 0.0f;
    cam->farClip = -3.0f;
    // Two bad fields, used six times in all, may log one line between them; otherwise a bad camera
    // would flood the log on repeated use.
    for (int i = 0; i < 3; ++i) {
        Mat4 p = cam->ProjectionMatrix();
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
        }
        Vec3 s = cam->WorldToScreenPoint(Vec3(0, 0, 4));
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    }
    EXPECT_EQ(log.Errors().size(), 1u);

    // Once fixed, a later breakage is reported again.
    cam->fieldOfView = 60.0f;
    cam->farClip = 100.0f;
    // The result is unused, but this call with good settings is needed: it is what lets the next
    // bad value be reported.
    cam->ProjectionMatrix();
    cam->nearClip = std::nanf("");
    cam->ProjectionMatrix();
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(CameraTest, ATallScreenKeepsTheWidthOfViewAndSeesMoreAboveAndBelow) {
    Camera* cam = MakeCamera(Vec3(0, 0, -10), Vec3(0, 0, 0));
    cam->fieldOfView = 60.0f;
    cam->fitWidthAspect = 9.0f / 16.0f;
    // Points on the near edges of what a 9:16 screen shows at 10 m: half width and half height.
    const float halfHeight = 10.0f * std::tan(glm::radians(30.0f));
    // At 10 m the half height is 10 * tan(30 degrees), about 5.77, and the half width about 3.25.
    const Vec3 side(halfHeight * 9.0f / 16.0f, 0, 0), top(0, halfHeight, 0);
    struct Case {
        int width, height;
        bool widened;
    };
    // The aspects are 0.5625, about 0.43 and 0.75. Only the one below fitWidthAspect widens the
    // view, to about 74.3 degrees, which brings the top point down to about y = 925 of 1050.
    for (const Case& c : {Case{1080, 1920, false}, Case{450, 1050, true}, Case{768, 1024, false}}) {
        Camera::SetScreenSize(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Vec3 s = cam->WorldToScreenPoint(side);
        Vec3 t = cam->WorldToScreenPoint(top);
        if (c.widened) {
            EXPECT_GT(cam->ViewFieldOfView(), 60.0f);
            EXPECT_NEAR(s.x, static_cast<float>(c.width), 0.5f) << "the 9:16 width still reaches the edges";
            EXPECT_LT(t.y, static_cast<float>(c.height) - 1.0f) << "and more shows above";
        } else {
            EXPECT_FLOAT_EQ(cam->ViewFieldOfView(), 60.0f);
            EXPECT_NEAR(t.y, static_cast<float>(c.height), 0.5f);
        }
        // A pixel's ray and the point it came from agree at any aspect.
        Ray ray = cam->ScreenPointToRay(Vec2(s));
        // The dot product of two unit vectors is 1 only when they point the same way.
        EXPECT_NEAR(glm::dot(glm::normalize(side - ray.origin), ray.direction), 1.0f, 1e-5f);
    }
    cam->fitWidthAspect = 0.0f;
    Camera::SetScreenSize(450, 1050);
    EXPECT_FLOAT_EQ(cam->ViewFieldOfView(), 60.0f) << "0 keeps the vertical field of view";
}

TEST_F(CameraTest, SceneFilesDescribeACamera) {
    RegisterCameraComponents();
    const char* text = R"({"objects": [{"name": "Eye", "tag": "MainCamera", "position": [0, 4, -6],
        "components": [{"type": "Camera", "fieldOfView": 40, "nearClip": 0.1, "farClip": 300}]}]})";
    std::string error;
    auto loaded = LoadSceneText(text, "camera.json", ".", "Cameras", 2, error);
    ASSERT_TRUE(loaded) << error;
    // Ownership moves to the engine here, so the camera is looked up through its tag rather than
    // through loaded.
    Engine::Get().SetActiveScene(std::move(loaded));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject().name, "Eye");
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(cam->nearClip, 0.1f);
    EXPECT_FLOAT_EQ(cam->farClip, 300.0f);
}

}  // namespace
}  // namespace ff
