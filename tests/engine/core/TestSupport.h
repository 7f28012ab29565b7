// Helpers for engine tests: a fresh engine with an empty active scene, driven at a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace ff::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Shutdown();
        scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Test", 1));
    }
    void TearDown() override { Engine::Get().Shutdown(); }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Engine::Get().Tick(dt);
    }

    Scene* scene = nullptr;
};

}  // namespace ff::test
