// Fixture for tween tests: a fresh engine and scene at a fixed 1/60 s frame, one object to tween, and the
// project-wide tween settings put back to their defaults around every test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "../core/TestSupport.h"
#include "engine/tween/Tween.h"

namespace ff::test {

class TweenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Tweens::KillAll();
        Tweens::SetDefaultEase(Ease::OutQuad);
        box = scene->CreateGameObject("Box");
    }
    void TearDown() override {
        Tweens::KillAll();
        Tweens::SetDefaultEase(Ease::OutQuad);
        EngineTest::TearDown();
    }

    Transform& T() { return box->transform(); }

    GameObject* box = nullptr;
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace ff::test
