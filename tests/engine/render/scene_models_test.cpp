// Models as the scene walk hands them to the renderer: each part placed by the object's world matrix and
// its own offset, with its own material or the renderer's (which game code may switch at any time), and
// a model that draws nothing claims no other object's shadow.
#include "../core/TestSupport.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneRenderer.h"

namespace ff {
namespace {

class SceneModelsTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        auto& look = scene->settings.Get<RenderSettings>();
        look.materials["Red"] = MaterialDesc{Color{1, 0, 0, 1}};
        look.materials["Blue"] = MaterialDesc{Color{0, 0, 1, 1}};
        look.materials["Gold"] = MaterialDesc{Color{1, 0.8f, 0, 1}};
        look.models["Unit"] = {ModelPart{"sphere", "", Vec3(0, 1, 0), Vec3(0, 45, 0), Vec3(0.5f)},
                               ModelPart{"cone", "Gold", Vec3(0.2f, 2, 0), Vec3(90, 0, 30), Vec3(1, 2, 1)}};
        look.models["Broken"] = {ModelPart{"teapot", "Gold", Vec3(0), Vec3(0), Vec3(1)}};
    }

    MeshRenderer* Show(const char* name, const char* mesh, const char* model, const char* material,
                       bool shadow, Transform* parent = nullptr) {
        GameObject* go = scene->CreateGameObject(name, parent);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->model = model;
        r->material = material;
        r->castShadow = shadow;
        return r;
    }

    // One frame description for every walk, as a host keeps (it holds the scene's material table).
    const FrameDesc& Walk() {
        _walk.Build(*scene, {540, 960}, _frame);
        return _frame;
    }

    SceneRenderer _walk;
    FrameDesc _frame;
};

void ExpectNear(const glm::mat4& got, const glm::mat4& want) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(got[c][r], want[c][r], 1e-5f) << "column " << c << " row " << r;
    }
}

TEST_F(SceneModelsTest, PartsFollowTheObjectAndTakeTheirOwnMaterialOrTheRenderers) {
    GameObject* parent = scene->CreateGameObject("Squad");
    parent->transform().SetPosition(Vec3(3, 0, 10));
    parent->transform().SetEulerAngles(Vec3(0, 90, 0));
    MeshRenderer* unit = Show("Unit", "box", "Unit", "Red", true, &parent->transform());
    unit->transform().SetLocalPosition(Vec3(1, 0, 2));
    unit->transform().SetLocalScale(Vec3(2));
    Frames(1);

    for (const char* own : {"Red", "Blue"}) {
        unit->material = own;  // a switch between frames is drawn at once
        const FrameDesc& frame = Walk();
        ASSERT_EQ(frame.instances.size(), 2u);
        const glm::mat4 world = unit->transform().LocalToWorldMatrix();
        const auto& parts = scene->settings.Get<RenderSettings>().models["Unit"];
        for (size_t i = 0; i < parts.size(); ++i) {
            const glm::mat4 local = glm::translate(Mat4(1.0f), parts[i].position) *
                                    glm::mat4_cast(QuatFromEuler(parts[i].rotation)) *
                                    glm::scale(Mat4(1.0f), parts[i].scale);
            ExpectNear(frame.instances[i].model, world * local);
        }
        EXPECT_EQ(frame.instances[0].mesh, MeshId::Sphere);
        EXPECT_EQ(frame.materials.Name(frame.instances[0].material), own);
        EXPECT_EQ(frame.instances[1].mesh, MeshId::Cone);
        EXPECT_EQ(frame.materials.Name(frame.instances[1].material), "Gold");
        EXPECT_TRUE(frame.instances[1].castsShadow);  // one shadow, on the object's last part
        EXPECT_FALSE(frame.instances[0].castsShadow);
    }
    // The world matrix is the parent's times the object's own translate, rotate and scale.
    const Transform& t = unit->transform();
    ExpectNear(t.LocalToWorldMatrix(),
               parent->transform().LocalToWorldMatrix() * glm::translate(Mat4(1.0f), t.localPosition()) *
                   glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1.0f), t.localScale()));
}

TEST_F(SceneModelsTest, AModelThatDrawsNothingCastsNoOtherObjectsShadow) {
    Show("Broken first", "box", "Broken", "Red", true);  // nothing drawn before it either
    Show("Crate", "box", "", "Red", false);
    Show("Broken", "box", "Broken", "Red", true);
    Show("Missing", "box", "NoSuchModel", "Red", true);
    Frames(1);
    const FrameDesc& frame = Walk();
    ASSERT_EQ(frame.instances.size(), 1u);
    EXPECT_EQ(frame.instances[0].mesh, MeshId::Box);
    EXPECT_FALSE(frame.instances[0].castsShadow);
}

}  // namespace
}  // namespace ff
