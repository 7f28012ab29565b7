// World labels as the scene walk hands them to the renderer: sized in metres when asked, and left out
// beyond their distance, so labels far up the field neither crowd the screen nor run into each other.
#include "engine/render/SceneRenderer.h"

#include "../core/TestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace ff {
namespace {

class SceneLabelsTest : public test::EngineTest {};

TEST_F(SceneLabelsTest, FarLabelsAreLeftOutAndWorldSizedOnesKeepTheirHeight) {
    GameObject* cam = scene->CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    struct Case {
        const char* text;
        float z, worldHeight, maxDistance;
    };
    const Case cases[] = {{"near", 20, 1.5f, 60}, {"far", 90, 1.5f, 60}, {"pixels", 90, 0, 0}};
    for (const Case& c : cases) {
        GameObject* go = scene->CreateGameObject(c.text);
        go->transform().SetPosition(Vec3(0, 0, c.z));
        auto* label = go->AddComponent<TextLabel>();
        label->text = c.text;
        label->worldHeight = c.worldHeight;
        label->maxDistance = c.maxDistance;
    }
    Frames(1);
    SceneRenderer walk;
    FrameDesc frame;
    walk.Build(*scene, {540, 960}, frame);
    ASSERT_EQ(frame.labels.size(), 2u);
    EXPECT_EQ(frame.labels[0].text, "near");
    EXPECT_FLOAT_EQ(frame.labels[0].worldHeight, 1.5f);
    EXPECT_EQ(frame.labels[1].text, "pixels");
    EXPECT_FLOAT_EQ(frame.labels[1].worldHeight, 0.0f);
    EXPECT_FLOAT_EQ(frame.labels[1].pixelHeight, 48.0f * 960.0f / 1920.0f);
}

}  // namespace
}  // namespace ff
