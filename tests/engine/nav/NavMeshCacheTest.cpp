/*
 * Checks when NavMeshCache::Get hands back a mesh it already holds and when it builds a new one.
 * The tests look up a small field with blocks on it, change the input or the order of lookups, and
 * look again. They judge the result by mesh identity, the fromCache flag and the running counts of
 * builds and hits. Because lookups themselves change what is recent and what is kept, their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "NavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"

namespace ff {
namespace {

using navtest::Field;

// The two blocks differ in place and in turn, so swapping them really changes the input.
const NavBox kBlock{{-3, 1, 0}, {1, 1, 1}, 0};
const NavBox kOtherBlock{{3, 1, 10}, {1, 1, 1}, 0.4f};

// What a second lookup is asked after a first one of the field with both blocks: whether it may share the
// first one's mesh.
struct KeyCase {
    const char* name;
    // Edits the input of the first lookup in place, before the second lookup uses it.
    std::function<void(std::vector<NavBox>& surfaces, std::vector<NavBox>& obstacles, NavSettings&)> change;
    bool sameMesh;
};

TEST(NavMeshCache, AMeshIsSharedOnlyByExactlyTheSameInput) {
    const std::vector<KeyCase> cases = {
        {"the same input", [](auto&, auto&, auto&) {}, true},
        {"crowd and snapping settings",
         [](auto&, auto&, NavSettings& s) {
             // These values have no part in the mesh's key, so agents with different crowd or
             // snapping settings can share one mesh.
             s.crowdCapacity = 7;
             s.crowdInitialCapacity = 3;
             s.snapHalfExtents.y = 9;
             s.separation = false;
         },
         true},
        {"an obstacle gone", [](auto&, auto& o, auto&) { o.pop_back(); }, false},
        {"the obstacles swapped", [](auto&, auto& o, auto&) { std::swap(o[0], o[1]); }, false},
        {"an obstacle a hair away",
         [](auto&, auto& o, auto&) { o[0].center.x = std::nextafter(o[0].center.x, 0.0f); }, false},
        {"an obstacle turned", [](auto&, auto& o, auto&) { o[1].yawRadians += 0.1f; }, false},
        {"an obstacle made a surface",
         [](auto& s, auto& o, auto&) {
             // The copy must come before the pop, which destroys the box. The boxes stay the same
             // and only their role changes, so the key has to tell the two lists apart.
             s.push_back(o.back());
             o.pop_back();
         },
         false},
        {"the cell size", [](auto&, auto&, NavSettings& s) { s.cellSize = 0.25f; }, false},
        {"the agent radius", [](auto&, auto&, NavSettings& s) { s.agentRadius = 0.3f; }, false},
        {"the climb", [](auto&, auto&, NavSettings& s) { s.maxClimb = 0.3f; }, false},
        {"the region sizes", [](auto&, auto&, NavSettings& s) { s.mergeRegionCells = 10; }, false},
    };
    for (const KeyCase& c : cases) {
        // A fresh cache for each case lets the counts start from zero: one build and one hit when
        // shared, two builds when not.
        NavMeshCache cache;
        std::vector<NavBox> surfaces = {Field()};
        std::vector<NavBox> obstacles = {kBlock, kOtherBlock};
        NavSettings settings;
        const NavMeshLookup first = cache.Get(surfaces, obstacles, settings);
        // Without this stop, two failed lookups would pass as the same mesh, since null handles
        // compare equal.
        ASSERT_TRUE(first.mesh) << c.name;
        EXPECT_FALSE(first.fromCache);
        c.change(surfaces, obstacles, settings);
        const NavMeshLookup second = cache.Get(surfaces, obstacles, settings);
        ASSERT_TRUE(second.mesh) << c.name;
        // Compares the handles, not the contents. `first` still holds its mesh, so a new one
        // cannot turn up at the same address.
        EXPECT_EQ(second.mesh == first.mesh, c.sameMesh) << c.name;
        EXPECT_EQ(second.fromCache, c.sameMesh) << c.name;
        EXPECT_EQ(cache.builds(), c.sameMesh ? 1 : 2) << c.name;
        EXPECT_EQ(cache.hits(), c.sameMesh ? 1 : 0) << c.name;
        if (c.sameMesh) {
            EXPECT_EQ(second.polygonCount, first.polygonCount) << c.name;
        }
    }
}

TEST(NavMeshCache, FailedBuildsAreNotKeptAndTheLeastRecentlyUsedMeshGoesFirst) {
    // Room for two meshes, so the third different input below forces one out.
    NavMeshCache cache(2);
    const std::vector<NavBox> field = {Field()};
    const std::vector<NavBox> nowhere = {NavBox{{0, -0.5f, 0}, {0.1f, 0.5f, 0.1f}, 0}};
    for (int attempt = 0; attempt < 2; ++attempt) {
        LogCapture log;
        const NavMeshLookup failed = cache.Get(nowhere, {}, NavSettings{});
        EXPECT_FALSE(failed.mesh);
        EXPECT_FALSE(failed.error.empty());
        EXPECT_EQ(cache.Size(), 0u) << "a failure is tried again, not remembered";
    }
    // A failed build still counts as a build, and the second attempt really ran.
    EXPECT_EQ(cache.builds(), 2);

    const NavBox a[] = {kBlock};
    const NavBox b[] = {kOtherBlock};
    const NavBox both[] = {kBlock, kOtherBlock};
    const SharedNavMesh meshA = cache.Get(field, a, {}).mesh;
    const SharedNavMesh meshB = cache.Get(field, b, {}).mesh;
    EXPECT_TRUE(cache.Get(field, a, {}).fromCache);  // A is now the more recently used
    // The cache holds A and B, with B used longest ago, so this build pushes B out.
    const NavMeshLookup third = cache.Get(field, both, {});
    EXPECT_FALSE(third.fromCache);
    EXPECT_EQ(cache.Size(), 2u);
    // The two survivors are looked up before B, because building B again evicts one of them.
    EXPECT_TRUE(cache.Get(field, a, {}).fromCache);
    EXPECT_TRUE(cache.Get(field, both, {}).fromCache);
    const NavMeshLookup again = cache.Get(field, b, {});
    EXPECT_FALSE(again.fromCache) << "B was the one to go";
    ASSERT_TRUE(meshB) << "a mesh still held elsewhere outlives its place in the cache";
    // The old B is still alive through meshB, so a different handle proves that a new mesh was
    // built.
    EXPECT_NE(again.mesh, meshB);
}

}  // namespace
}  // namespace ff
