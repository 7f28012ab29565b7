// A hidden GL window and renderer per test, frame set-ups and pixel read-back for the renderer tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/render/FrameDesc.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ff::test {

// The system's GL driver and D-Bus keep a few start-up allocations that are lost when SDL unloads
// them again; the leak checker is told to look away while they are made, and only then.
inline std::unique_ptr<GlContext> CreateContext(const GlContextOptions& options) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverStartUp;
#endif
    return GlContext::Create(options);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, as in the PNG

    // Canvas coordinates: origin bottom-left.
    glm::ivec3 At(int x, int y) const {
        std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Named per process, so builds testing side by side do not overwrite each other's shots.
inline std::string TempPng(const std::string& name) {
    return (std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()) + ".png")).string();
}

inline Image LoadPng(const std::string& path) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (!data) return image;
    image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

inline bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
    glm::ivec3 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;

    void SetUp() override {
        GlContextOptions options;
        options.mode = WindowMode::Hidden;
        options.vsync = false;
        options.width = kWidth;
        options.height = kHeight;
        context = CreateContext(options);
        if (!context) {
            GTEST_SKIP() << "no display and no offscreen OpenGL 3.3 context on this machine; run under "
                            "xvfb-run -a -s \"-screen 0 1024x1024x24\"";
        }
        renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(renderer->Init());
    }

    void TearDown() override {
        renderer.reset();
        context.reset();
    }

    // A portrait camera looking down at the origin from behind and above, as the game's does.
    FrameDesc Frame() const {
        FrameDesc frame;
        glm::ivec2 size = context->DrawableSize();
        frame.camera.viewport = size;
        frame.camera.view = glm::lookAt(glm::vec3(0, 9, 13), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        frame.camera.projection =
            glm::perspective(glm::radians(50.0f), static_cast<float>(size.x) / size.y, 0.3f, 200.0f);
        return frame;
    }

    // Lighting that shows material colours unchanged, for exact pixel checks.
    static void Unlit(FrameDesc& frame) {
        frame.lighting.intensity = 0.0f;
        frame.lighting.skyAmbient = frame.lighting.groundAmbient = glm::vec3(1.0f);
        frame.lighting.fogEnd = frame.lighting.fogStart;
        frame.camera.clearColour = {0, 0, 0, 1};
    }

    Image RenderAndRead(const FrameDesc& frame, const std::string& name) {
        renderer->Render(frame);
        std::string path = TempPng(name);
        EXPECT_TRUE(ReadPixelsToPng(path));
        return LoadPng(path);
    }

    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace ff::test
