#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorld.h"

namespace ff {
namespace {

using navtest::CountLines;
using navtest::Field;
using navtest::FootprintDistance;
using navtest::Horizontal;
using navtest::kDt;

// Boxes rasterised face by face are hollow; what they enclose must not become ground an agent can be put on.
struct HollowCase {
    const char* name;
    NavBox box;
    bool isSurface;
    float expectedY;  // where a point at ground level inside the box's footprint snaps to
    bool expectInside;
};
void PrintTo(const HollowCase& c, std::ostream* os) {
    *os << c.name;
}

class HollowBoxes : public ::testing::TestWithParam<HollowCase> {};

TEST_P(HollowBoxes, EnclosedGroundIsNotWalkable) {
    const HollowCase& c = GetParam();
    NavWorld world;
    std::vector<NavBox> surfaces = {Field()};
    std::vector<NavBox> obstacles;
    (c.isSurface ? surfaces : obstacles).push_back(c.box);
    ASSERT_TRUE(world.Build(surfaces, obstacles));

    const std::optional<glm::vec3> snapped = world.NearestPoint({c.box.center.x, 0, c.box.center.z});
    ASSERT_TRUE(snapped.has_value());
    EXPECT_NEAR(snapped->y, c.expectedY, 0.01f);
    if (c.expectInside) {
        EXPECT_EQ(FootprintDistance(c.box, *snapped), 0.0f);
    } else {
        EXPECT_GT(FootprintDistance(c.box, *snapped), 0.1f);
    }

    // Nor is an obstacle's top: a point on it snaps down beside it.
    if (!c.isSurface) {
        const float top = c.box.center.y + c.box.halfExtents.y;
        const std::optional<glm::vec3> fromTop = world.NearestPoint({c.box.center.x, top, c.box.center.z});
        ASSERT_TRUE(fromTop.has_value());
        EXPECT_NEAR(fromTop->y, 0, 0.01f);
        EXPECT_GT(FootprintDistance(c.box, *fromTop), 0.1f);
    }

    // An agent added inside is put where it can walk away from.
    const NavAgentId id = world.AddAgent({c.box.center.x, 0, c.box.center.z});
    ASSERT_TRUE(world.IsOnMesh(id));
    if (!c.isSurface) {
        world.SetDestination(id, {0, 0, 20});
        for (int i = 0; i < 60 * 10; ++i) world.Update(kDt);
        EXPECT_LT(Horizontal(world.Position(id), {0, 0, 20}), 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HollowBoxes,
    ::testing::Values(
        // Taller than an agent, so its hollow inside would otherwise have head room.
        HollowCase{"TallObstacle", NavBox{{0, 1.25f, 0}, {1.5f, 1.25f, 1.5f}, 0}, false, 0.0f, false},
        HollowCase{"TurnedObstacle", NavBox{{1, 1.25f, 4}, {1.5f, 1.25f, 1.5f}, 0.7f}, false, 0.0f, false},
        // Lower than a step, so its top would otherwise be walkable.
        HollowCase{"LowObstacle", NavBox{{0, 0.15f, 0}, {1.5f, 0.15f, 1.5f}, 0}, false, 0.0f, false},
        // A platform standing on the field: only its top is ground.
        HollowCase{"TallPlatform", NavBox{{0, 1.25f, 0}, {2, 1.25f, 2}, 0}, true, 2.5f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavMeshBuilder, TouchingAndOverlappingSurfacesFormOneGround) {
    NavWorld world;
    const std::vector<NavBox> surfaces = {
        {{-3, -0.5f, 0}, {3, 0.5f, 10}, 0},      // left half
        {{3, -0.5f, 0}, {3, 0.5f, 10}, 0},       // right half, touching it
        {{0, -0.25f, 12}, {4, 0.25f, 4}, 0.3f},  // a turned apron overlapping both
    };
    ASSERT_TRUE(world.Build(surfaces, {}));

    const NavAgentId across = world.AddAgent({-5, 0, -5});
    const NavAgentId onto = world.AddAgent({4, 0, 5});
    world.SetDestination(across, {5, 0, -5});
    world.SetDestination(onto, {0, 0, 14});
    for (int i = 0; i < 60 * 8; ++i) world.Update(kDt);
    EXPECT_LT(Horizontal(world.Position(across), {5, 0, -5}), 0.2f);
    EXPECT_LT(Horizontal(world.Position(onto), {0, 0, 14}), 0.2f);
    EXPECT_EQ(world.PathState(across), NavPathState::Complete);
    EXPECT_EQ(world.PathState(onto), NavPathState::Complete);
}

TEST(NavMeshBuilder, MeshLiesOnTheGroundOfEachSurface) {
    NavWorld world;
    // A main field and a raised deck three cell heights up, reached by no ramp.
    const std::vector<NavBox> surfaces = {Field(0.0f), NavBox{{20, 0.0f, 0}, {5, 0.3f, 5}, 0}};
    ASSERT_TRUE(world.Build(surfaces, {}));
    for (const glm::vec3& probe : {glm::vec3(0, 0.5f, 0), glm::vec3(3, -0.5f, -20), glm::vec3(20, 0, 0)}) {
        const std::optional<glm::vec3> snapped = world.NearestPoint(probe);
        ASSERT_TRUE(snapped.has_value());
        EXPECT_NEAR(snapped->y, probe.x > 10 ? 0.3f : 0.0f, 0.002f) << "probe x " << probe.x;
    }
}

TEST(NavMeshBuilder, UnusableBoxesAreLeftOutWithOneLineEach) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<NavBox> surfaces = {Field(), NavBox{{nan, 0, 0}, {1, 1, 1}, 0}};
    const std::vector<NavBox> obstacles = {NavBox{{0, 1, 0}, {-1, 1, 1}, 0},
                                           NavBox{{0, 1, 5}, {1, 1, 1}, nan}};
    const NavMeshBuildResult result = BuildNavMesh(surfaces, obstacles, NavSettings{});
    EXPECT_NE(result.mesh, nullptr);
    EXPECT_GT(result.polygonCount, 0);
    EXPECT_EQ(CountLines(log, "box left out"), 3);
    EXPECT_EQ(log.Errors().size(), 3u);
}

TEST(NavMeshBuilder, RefusesAFieldTooLargeForOneTile) {
    const NavBox huge{{0, -0.5f, 0}, {500, 0.5f, 500}, 0};
    const NavMeshBuildResult result = BuildNavMesh({&huge, 1}, {}, NavSettings{});
    EXPECT_EQ(result.mesh, nullptr);
    EXPECT_NE(result.error.find("larger cell size"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace ff
