/*
 * Tests the shape overlap functions directly, without a world. A table of named pairs is run
 * through Overlaps in both argument orders, since a sphere and a box or two turned boxes must
 * agree whichever comes first. A separate test compares the bounds of a turned box with its eight
 * corners, worked out independently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/Overlap.h"

namespace ff {
namespace {

// A box of half extent 1 turned 45 degrees reaches this far from its centre along an axis, instead
// of 1.
const float kRoot2 = std::sqrt(2.0f);

glm::quat Turn(float degrees, glm::vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), axis);
}

struct OverlapCase {
    std::string name;
    Shape a;
    Shape b;
    bool overlap;
};

class OverlapCases : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapCases, AgreesInBothOrders) {
    const OverlapCase& c = GetParam();
    // The two calls can take different paths when the shapes differ in kind or rotation, so an
    // error in one order would not show in the other.
    EXPECT_EQ(Overlaps(c.a, c.b), c.overlap);
    EXPECT_EQ(Overlaps(c.b, c.a), c.overlap);
}

const glm::vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapCases,
    ::testing::Values(
        // Closed shapes: exactly touching counts as overlapping.
        OverlapCase{"SpheresTouching", Sphere{{0, 0, 0}, 0.5f}, Sphere{{1, 0, 0}, 0.5f}, true},
        OverlapCase{"SpheresApart", Sphere{{0, 0, 0}, 0.5f}, Sphere{{1.001f, 0, 0}, 0.5f}, false},
        OverlapCase{"SphereInsideSphere", Sphere{{0, 0, 0}, 3.0f}, Sphere{{0.5f, 0, 0}, 0.1f}, true},
        OverlapCase{"PointOnSphereSurface", Sphere{{0, 0, 0}, 1.0f}, Sphere{{0, 1, 0}, 0.0f}, true},
        OverlapCase{"SphereOnBoxFace", Sphere{{1.5f, 0, 0}, 0.5f}, Box{{0, 0, 0}, {1, 1, 1}}, true},
        // Within reach of each face but not of the corner between them.
        OverlapCase{"SphereNearBoxCorner", Sphere{{1.5f, 1.5f, 1.5f}, 0.8f}, Box{{0, 0, 0}, {1, 1, 1}},
                    false},
        OverlapCase{"SphereOnBoxCorner", Sphere{{1.5f, 1.5f, 1.5f}, 0.9f}, Box{{0, 0, 0}, {1, 1, 1}}, true},
        OverlapCase{"SphereInsideBox", Sphere{{0.2f, 0, 0}, 0.1f}, Box{{0, 0, 0}, {1, 1, 1}}, true},
        // (1, 0, 1) is an edge of the unrotated box, but 0.41 m off the face of the turned one.
        OverlapCase{"SphereOffTurnedBoxFace", Sphere{{1, 0, 1}, 0.3f},
                    Box{{0, 0, 0}, {1, 1, 1}, Turn(45, kY)}, false},
        OverlapCase{"SphereOnTurnedBoxFace", Sphere{{1, 0, 1}, 0.5f}, Box{{0, 0, 0}, {1, 1, 1}, Turn(45, kY)},
                    true},
        OverlapCase{"SphereAtTurnedBoxCorner", Sphere{{1.4f, 0, 0}, 0.05f},
                    Box{{0, 0, 0}, {1, 1, 1}, Turn(45, kY)}, true},
        OverlapCase{"BoxesFlush", Box{{0, 0, 0}, {1, 1, 1}}, Box{{2, 0.5f, 0}, {1, 1, 1}}, true},
        OverlapCase{"BoxesApart", Box{{0, 0, 0}, {1, 1, 1}}, Box{{2.01f, 0, 0}, {1, 1, 1}}, false},
        OverlapCase{"TurnedCornerShortOfFace", Box{{0, 0, 0}, {1, 1, 1}},
                    Box{{1 + kRoot2 + 0.01f, 0, 0}, {1, 1, 1}, Turn(45, kY)}, false},
        OverlapCase{"TurnedCornerIntoFace", Box{{0, 0, 0}, {1, 1, 1}},
                    Box{{1 + kRoot2 - 0.01f, 0, 0}, {1, 1, 1}, Turn(45, kY)}, true},
        // Two crossing edges: no face of either box separates them, only the axis across both edges.
        OverlapCase{"EdgesPassing", Box{{0, 0, 0}, {1, 1, 1}, Turn(45, kZ)},
                    Box{{2.9f, 0, 0}, {1, 1, 1}, Turn(45, kY)}, false},
        OverlapCase{"EdgesCrossing", Box{{0, 0, 0}, {1, 1, 1}, Turn(45, kZ)},
                    Box{{2.75f, 0, 0}, {1, 1, 1}, Turn(45, kY)}, true},
        // Equal rotations make every edge pair parallel; rounding must not invent or hide a gap.
        OverlapCase{"ParallelTurnedBoxesGap",
                    Box{{0, 0, 0}, {1, 1, 1}, Turn(30, glm::normalize(glm::vec3(1, 2, 3)))},
                    Box{Turn(30, glm::normalize(glm::vec3(1, 2, 3))) * glm::vec3(2.01f, 0, 0),
                        {1, 1, 1},
                        Turn(30, glm::normalize(glm::vec3(1, 2, 3)))},
                    false},
        OverlapCase{"ParallelTurnedBoxesPressed",
                    Box{{0, 0, 0}, {1, 1, 1}, Turn(30, glm::normalize(glm::vec3(1, 2, 3)))},
                    Box{Turn(30, glm::normalize(glm::vec3(1, 2, 3))) * glm::vec3(1.99f, 0, 0),
                        {1, 1, 1},
                        Turn(30, glm::normalize(glm::vec3(1, 2, 3)))},
                    true},
        // An unnormalised rotation means the same rotation.
        OverlapCase{"UnnormalisedRotation", Sphere{{1, 0, 1}, 0.3f},
                    Box{{0, 0, 0}, {1, 1, 1}, Turn(45, kY) * 3.0f}, false},
        OverlapCase{"FlatBoxAsPoint", Box{{0.5f, 0, 0}, {0, 0, 0}}, Box{{0, 0, 0}, {1, 1, 1}, Turn(20, kX)},
                    true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

TEST(OverlapBounds, TurnedBoxBoundsEncloseItsCorners) {
    // Three different half extents and a slanted axis, so that mixing up axes or signs would
    // change the result.
    const Box box{{1, 2, 3}, {2, 0.5f, 1}, Turn(37, glm::normalize(glm::vec3(1, 1, 0)))};
    const OrientedBox prepared = PrepareBox(box);
    const Aabb bounds = BoundsOf(prepared);
    // Starts inside out, so that the first corner replaces both ends.
    glm::vec3 low(1e9f), high(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks the side on one axis: corner 5 is binary 101, giving (1, -1, 1)
        // and the offset (2, -0.5, 1) before the rotation.
        const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                             (corner & 4) ? 1.0f : -1.0f);
        const glm::vec3 p = box.center + box.rotation * (sign * box.halfExtents);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    for (int i = 0; i < 3; ++i) {
        // Compared for near equality and not just as enclosing: bounds that are too loose fail
        // too. The tolerance covers rounding between the two ways of computing them.
        EXPECT_NEAR(bounds.min[i], low[i], 1e-5f);
        EXPECT_NEAR(bounds.max[i], high[i], 1e-5f);
    }
}

}  // namespace
}  // namespace ff
