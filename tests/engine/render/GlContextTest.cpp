/*
 * Creates GL contexts in hidden windows and checks what a Renderer does when its context is
 * absent, is OpenGL ES, or is destroyed before it. A context has to exist before Renderer::Init
 * can succeed, and pixels are read back only after Render. Where a test needs real OpenGL and none
 * can be created, it skips instead of failing.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "RenderTestSupport.h"

namespace ff {
namespace {

TEST(GlContext, NoGlOnTheVideoDriverIsOneErrorAndNoContext) {
    LogCapture log;
    GlContextOptions options;
    options.mode = WindowMode::Hidden;
    options.videoDriver = "dummy";  // SDL's driver without any OpenGL
    EXPECT_EQ(test::CreateContext(options), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("OpenGL 3.3"), std::string::npos) << log.Errors()[0];

    Renderer renderer;
    // Init adds its own error to the one from the failed creation, which makes the two counted
    // below. Render after a failed Init must return without drawing.
    EXPECT_FALSE(renderer.Init()) << "no current context";
    EXPECT_EQ(log.Errors().size(), 2u);
    renderer.Render(FrameDesc{});
    EXPECT_EQ(renderer.DrawCalls(), 0);
}

// The shaders keep to what OpenGL ES 3 accepts; building them there proves it.
TEST(GlContext, OpenGlEsContextBuildsAndDrawsTheSameFrame) {
    GlContextOptions options;
    options.mode = WindowMode::Hidden;
    options.vsync = false;
    options.gles = true;
    auto context = test::CreateContext(options);
    if (!context) GTEST_SKIP() << "no OpenGL ES 3 context here";
    EXPECT_TRUE(context->Gles());
    {
        // The inner block destroys the renderer before the context it was initialised on.
        Renderer renderer;
        ASSERT_TRUE(renderer.Init());
        FrameDesc frame;
        frame.camera.viewport = context->DrawableSize();
        frame.camera.clearColour = {0, 0, 0, 1};
        frame.materials.Define("white", {});
        frame.instances.push_back({});
        frame.instances.back().model = glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        CanvasText text;
        text.text = "ES";
        text.rect = {0, 0, 200, 200};
        text.pixelSize = 60;
        frame.canvas.push_back(text);
        renderer.Render(frame);
        // One call for the single instance and one for the single text.
        EXPECT_EQ(renderer.DrawCalls(), 2);
        std::string path = test::TempPng("fortfall_gles");
        ASSERT_TRUE(ReadPixelsToPng(path));
        test::Image shot = test::LoadPng(path);
        ASSERT_FALSE(shot.rgb.empty());
        // The clear colour is black, so red above 100 at the centre can only have been drawn.
        EXPECT_GT(shot.At(shot.width / 2, shot.height / 2).r, 100) << "the box is missing";
        int textPixels = 0;
        // At counts from the bottom left, so this loop covers the same 200 by 200 square as the
        // text's rect.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) textPixels += shot.At(x, y).r > 200 ? 1 : 0;
        EXPECT_GT(textPixels, 300) << "the text is missing";
    }
}

TEST(GlContext, RendererOutlivingItsContextStopsDrawingWithoutCrashing) {
    GlContextOptions options;
    options.mode = WindowMode::Hidden;
    options.vsync = false;
    auto context = test::CreateContext(options);
    if (!context) GTEST_SKIP() << "no display and no offscreen OpenGL here";
    auto renderer = std::make_unique<Renderer>();
    ASSERT_TRUE(renderer->Init());
    context.reset();
    // Capturing starts after the context is gone, so the single error belongs to the two Render
    // calls: the first reports, the second stays quiet.
    LogCapture log;
    FrameDesc frame;
    frame.materials.Define("white", {});
    frame.instances.push_back({});
    renderer->Render(frame);
    renderer->Render(frame);
    EXPECT_EQ(renderer->DrawCalls(), 0);
    EXPECT_EQ(log.Errors().size(), 1u);
    // Destroying the renderer without its context is part of the test and must not crash.
    renderer.reset();
}

TEST(GlContext, ReportsDrawableSizeAndSwitchesFullscreen) {
    GlContextOptions options;
    options.mode = WindowMode::Hidden;
    options.vsync = false;
    auto context = test::CreateContext(options);
    if (!context) GTEST_SKIP() << "no display and no offscreen OpenGL here";
    // No size was set in the options, so 540 by 960 is the default.
    EXPECT_EQ(context->WindowSize(), glm::ivec2(540, 960));
    glm::ivec2 drawable = context->DrawableSize();
    EXPECT_GE(drawable.x, 540);
    // Cross-multiplying compares the aspect without rounding: 1080 by 1920 gives 1,036,800 on both
    // sides.
    EXPECT_EQ(drawable.x * 960, drawable.y * 540) << "portrait aspect kept on high-DPI screens";
    EXPECT_FALSE(context->Fullscreen());
    // Fullscreen may be refused, and then the rest is passed over. ToggleFullscreen returns true
    // while leaving fullscreen, so its result means success, not the new state.
    if (context->SetFullscreen(true)) {
        EXPECT_TRUE(context->Fullscreen());
        EXPECT_TRUE(context->ToggleFullscreen());
        EXPECT_FALSE(context->Fullscreen());
    }
}

}  // namespace
}  // namespace ff
