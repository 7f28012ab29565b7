/*
 * Runs NavWorld through whole walks and checks the outcome from outside: positions, velocities,
 * path states and log lines. A test builds a mesh from the shared field and optional obstacle
 * boxes, adds agents, gives them destinations and steps the world by kDt. Agents and their
 * destinations belong to the world and outlast its mesh, which the rebuild, cache and failed-build
 * tests depend on. A LogCapture counts what is logged during its own lifetime, so the place where
 * it is declared decides which calls are counted. Step budgets are written as 60 times a number of
 * seconds.
 */
#include <DetourCrowd.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"

namespace ff {
namespace {

using navtest::CountLines;
using navtest::Field;
using navtest::FootprintDistance;
using navtest::Horizontal;
using navtest::kDt;

// Steps until the agent is within `tolerance` of `target` (horizontally); returns the steps taken or -1.
int WalkUntilNear(NavWorld& world, NavAgentId id, glm::vec3 target, int maxSteps, float tolerance = 0.2f) {
    // The check comes after the update, so success gives at least 1 even for an agent that already
    // stood near. Callers test the result for > 0, because an upper bound alone would also accept
    // the -1 of a walk that ran out of steps.
    for (int step = 1; step <= maxSteps; ++step) {
        world.Update(kDt);
        if (Horizontal(world.Position(id), target) < tolerance) return step;
    }
    return -1;
}

// ---- walking round obstacles

struct AroundCase {
    // Becomes the last part of the test's name through the lambda at the end of the suite, so it
    // has to be unique and made of letters, digits or underscores, as GoogleTest requires.
    const char* name;
    // Height of the walkable surface. Field, block, start and target are all shifted by it, so a
    // mesh built at a wrong height shows up in the check on p.y.
    float groundTop;
    float obstacleYaw;
    NavAvoidance avoidance;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AroundCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AroundCase& c, std::ostream* os) {
    *os << c.name;
}

class WalkAround : public ::testing::TestWithParam<AroundCase> {};

// Walks one agent past a block that lies across its straight line and checks three things at each
// step: it keeps out of the footprint, it stays on the ground, and it gets there in time. The
// start at x 0.3 is off the block's centre, so with no yaw the way round the +x end is the shorter
// one: 2.7 m sideways to the edge against 3.3 m.
TEST_P(WalkAround, ReachesTheTargetWithoutEnteringTheObstacle) {
    const AroundCase& c = GetParam();
    NavSettings settings;
    settings.avoidance = c.avoidance;
    NavWorld world(settings);
    const NavBox field = Field(c.groundTop);
    // A block across the middle of the lane, leaving a way round on either side.
    const NavBox block{{0, c.groundTop + 1, 0}, {3, 1, 1}, c.obstacleYaw};
    // Surfaces come first and obstacles second, each as a pointer and a count. ASSERT ends the
    // test here, since nothing below means anything without a mesh.
    ASSERT_TRUE(world.Build({&field, 1}, {&block, 1}));

    NavAgentParams params;
    const NavAgentId id = world.AddAgent({0.3f, c.groundTop, -10}, params);
    ASSERT_TRUE(world.IsOnMesh(id));
    const glm::vec3 target(0.3f, c.groundTop, 10);
    world.SetDestination(id, target);

    // Starts at the largest float so that the first distance replaces it. It is judged after the
    // loop, where a value of 1 m or more would mean the agent took a needlessly wide way round.
    float closest = std::numeric_limits<float>::max();
    int arrivedAt = -1;
    // Two conditions end the loop: arrival, or 1200 steps. arrivedAt keeps its -1 in the second
    // case, which the ASSERT after the loop turns into a failure that tells how far the agent
    // came.
    for (int step = 1; step <= 60 * 20 && arrivedAt < 0; ++step) {
        world.Update(kDt);
        const glm::vec3 p = world.Position(id);
        closest = std::min(closest, FootprintDistance(block, p));
        // Checked at each step and not just at the end, because an agent that cuts through a
        // corner of the block would still arrive at the right place.
        ASSERT_GT(FootprintDistance(block, p), 0.1f) << "inside the obstacle at step " << step;
        ASSERT_NEAR(p.y, c.groundTop, 0.02f) << "off the ground at step " << step;
        // Read early, while nearly the whole walk is still ahead. Start and target are 20 m apart
        // in a straight line, so a value above 20 shows that the distance is measured along the
        // path round the block.
        if (step == 2) {
            EXPECT_GT(world.RemainingDistance(id), 20.0f) << "the way round is longer than 20 m";
        }
        if (Horizontal(p, target) < 0.1f) arrivedAt = step;
    }
    ASSERT_GT(arrivedAt, 0) << "never arrived; ended at z " << world.Position(id).z;
    // Arrival must not reset the path: the state still reads Complete, and the remaining distance
    // has run down to almost nothing.
    EXPECT_EQ(world.PathState(id), NavPathState::Complete);
    EXPECT_LT(world.RemainingDistance(id), 0.1f);
    // Walking 20 m plus the way round at 3.5 m/s.
    EXPECT_LT(arrivedAt, 60 * 9);
    EXPECT_LT(closest, 1.0f) << "the agent should have passed close by the block";
}

// The cases vary one thing at a time from a plain square block on ground at 0, and the last one
// combines lowered ground, a turned block and avoidance. Ground at 0.37 and -2.05 keeps the test
// from passing just because heights happen to be zero.
INSTANTIATE_TEST_SUITE_P(Cases, WalkAround,
                         ::testing::Values(AroundCase{"Square", 0.0f, 0.0f, NavAvoidance::Off},
                                           AroundCase{"Turned", 0.0f, 0.6f, NavAvoidance::Off},
                                           AroundCase{"RaisedGround", 0.37f, 0.0f, NavAvoidance::Off},
                                           AroundCase{"WithAvoidance", -2.05f, 0.3f, NavAvoidance::Low}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- stopping and teleporting

TEST(NavWorld, StoppedAgentHaltsAtOnceHoldsItsPlaceAndResumes) {
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId walker = world.AddAgent({0, 0, -20});
    const glm::vec3 target(0, 0, 20);
    world.SetDestination(walker, target);
    // One second of walking brings the agent close to its full speed. The ASSERT after it makes
    // sure there is a real speed to lose when the agent is stopped.
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    ASSERT_GT(glm::length(world.Velocity(walker)), 3.0f);

    world.SetStopped(walker, true);
    // No Update lies between the stop and this read, so SetStopped itself has to clear the
    // velocity rather than leave it to the next step.
    EXPECT_EQ(world.Velocity(walker), glm::vec3(0.0f));
    const glm::vec3 held = world.Position(walker);
    // A group walks through the stopped agent's spot and jostles it.
    std::vector<NavAgentId> group;
    // Eight agents in two rows, 4 m and 4.6 m behind the stopped one on its own line. They walk
    // the same way towards z 28, so their straight course leads through the place it holds.
    for (float x : {-0.3f, -0.1f, 0.1f, 0.3f}) {
        for (float behind : {4.0f, 4.6f}) {
            group.push_back(world.AddAgent({x, 0, held.z - behind}));
            world.SetDestination(group.back(), {x, 0, 28});
        }
    }
    for (int i = 0; i < 240; ++i) {
        world.Update(kDt);
        // Compared exactly and at each step: a push that moves the agent by a millimetre and is
        // put right afterwards is still a failure.
        ASSERT_EQ(world.Position(walker), held) << "moved while stopped, step " << i;
        ASSERT_EQ(world.Velocity(walker), glm::vec3(0.0f));
    }
    // Stopping is a pause. The destination survives it, which is why the walk can go on below
    // without a new SetDestination.
    EXPECT_TRUE(world.HasDestination(walker));
    // Without this the test would pass if the group never came near. The rear row has to cover 4.6
    // + 3 = 7.6 m, and the 240 steps leave room for about 14 m at 3.5 m/s.
    for (NavAgentId id : group) EXPECT_GT(world.Position(id).z, held.z + 3) << "the group goes round";

    world.SetStopped(walker, false);
    world.Update(kDt);
    world.Update(kDt);
    EXPECT_GT(world.Velocity(walker).z, 0.5f);
    // After one second of walking some 37 m are left, about 10.6 s at 3.5 m/s, so 12 s leaves
    // little slack for an agent that hesitates.
    EXPECT_GT(WalkUntilNear(world, walker, target, 60 * 12), 0);
}

// Clearing forgets the goal, where stopping keeps it: the flag, the path state and the remaining
// distance are reset before the next Update. The position may settle by less than a centimetre
// over the following second, but the velocity must end at exactly zero.
TEST(NavWorld, ClearingTheDestinationHaltsTheAgent) {
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId id = world.AddAgent({0, 0, -20});
    world.SetDestination(id, {0, 0, 20});
    for (int i = 0; i < 60; ++i) world.Update(kDt);

    world.ClearDestination(id);
    EXPECT_FALSE(world.HasDestination(id));
    EXPECT_EQ(world.PathState(id), NavPathState::None);
    EXPECT_EQ(world.RemainingDistance(id), 0.0f);
    const glm::vec3 where = world.Position(id);
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    EXPECT_LT(Horizontal(world.Position(id), where), 0.01f);
    EXPECT_EQ(world.Velocity(id), glm::vec3(0.0f));
}

// Covers a jump to a distant place. The agent is snapped to the ground, loses its velocity and
// plans anew from the landing point towards the destination it already had.
TEST(NavWorld, TeleportMovesOntoTheMeshAndKeepsTheDestination) {
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId id = world.AddAgent({0, 0, -20});
    const glm::vec3 target(0, 0, 20);
    world.SetDestination(id, target);
    for (int i = 0; i < 30; ++i) world.Update(kDt);

    // The point is 1.5 m above the ground and 3 m off the straight line to the target, so both the
    // snap in y and the new path from a different place are put to the test.
    world.Teleport(id, {3, 1.5f, 10});
    const glm::vec3 p = world.Position(id);
    EXPECT_NEAR(p.x, 3, 0.01f);
    EXPECT_NEAR(p.z, 10, 0.01f);
    EXPECT_NEAR(p.y, 0, 0.01f) << "snapped down onto the ground";
    EXPECT_EQ(world.Velocity(id), glm::vec3(0.0f));
    EXPECT_TRUE(world.HasDestination(id));

    world.Update(kDt);
    EXPECT_GT(glm::distance(world.Position(id), p), 0.0f) << "walks on at once";
    // The landing point is about 30 m from the start. An agent whose old position had won over the
    // teleport would be found close to the start instead.
    EXPECT_GT(Horizontal(world.Position(id), {0, 0, -20}), 20.0f) << "walks on from where it landed";
    // From (3, 10) to (0, 20) is about 10.4 m, or 3 s at 3.5 m/s. The limit of 4 s below therefore
    // leaves a second for getting up to speed.
    const int steps = WalkUntilNear(world, id, target, 60 * 5);
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 60 * 4) << "10 m from the landing point at 3.5 m/s";
}

// A write close to where the agent already stands must count as no move at all, unlike the long
// jump in the teleport test, which clears the velocity. The second agent walks undisturbed in a
// mirrored lane and serves as the measure.
TEST(NavWorld, WritingThePositionBackEveryFrameDoesNotDisturbTheWalk) {
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    // Two agents in separate lanes; one has its position written back each frame, as a transform would.
    const NavAgentId synced = world.AddAgent({-3, 0, -20});
    const NavAgentId free = world.AddAgent({3, 0, -20});
    world.SetDestination(synced, {-3, 0, 20});
    world.SetDestination(free, {3, 0, 20});
    for (int i = 0; i < 60 * 12; ++i) {
        // The write is 0.2 m too high on purpose, so the position handed in never equals the
        // agent's own and a plain equality check would not be enough to recognise it. Repeating
        // the same destination must not restart the path either.
        world.Teleport(synced, world.Position(synced) + glm::vec3(0, 0.2f, 0));
        world.SetDestination(synced, {-3, 0, 20});
        world.Update(kDt);
        // Speed lost to a write would add up from step to step, so the two agents would drift
        // apart in z well beyond this tolerance.
        ASSERT_NEAR(world.Position(synced).z, world.Position(free).z, 1e-4f) << "step " << i;
    }
    // Two agents that both stood still would agree as well. This shows that the 40 m, about 11.4 s
    // at 3.5 m/s, were really walked.
    EXPECT_NEAR(world.Position(synced).z, 20, 0.1f);
}

// Holds the batch read against the single getters for one agent of each kind: walking, stopped,
// off the mesh, null and removed. The results are matched to the ids by index.
TEST(NavWorld, ReadMotionReadsWhatPositionAndVelocityRead) {
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId walking = world.AddAgent({-3, 0, -20});
    const NavAgentId stopped = world.AddAgent({3, 0, -20});
    const NavAgentId off = world.AddAgent({40, 0, 0});
    const NavAgentId removed = world.AddAgent({0, 0, 0});
    world.RemoveAgent(removed);
    world.SetDestination(walking, {-3, 0, 20});
    world.SetDestination(stopped, {3, 0, 20});
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    world.SetStopped(stopped, true);

    const NavAgentId ids[] = {walking, stopped, off, NavAgentId{}, removed};
    // Filled with sevens, so that the zeros expected for the null and the removed id prove that
    // ReadMotion wrote those entries and did not skip them.
    std::vector<NavMotion> motion(5, NavMotion{glm::vec3(7.0f), glm::vec3(7.0f)});
    LogCapture log;
    world.ReadMotion(ids, motion);
    // Counted before the loop below calls the single getters. The null id passes silently, so the
    // one line belongs to the removed id.
    EXPECT_EQ(log.Errors().size(), 1u) << "the removed id, as Position would report it";
    // Stops at 3: the last two ids name no agent, so they are compared with plain zeros further
    // down instead of with the getters.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(motion[i].position, world.Position(ids[i])) << i;
        EXPECT_EQ(motion[i].velocity, world.Velocity(ids[i])) << i;
    }
    EXPECT_GT(motion[0].velocity.z, 1.0f);
    EXPECT_EQ(motion[1].velocity, glm::vec3(0.0f));
    EXPECT_EQ(motion[2].position, glm::vec3(40, 0, 0));
    for (int i = 3; i < 5; ++i) {
        EXPECT_EQ(motion[i].position, glm::vec3(0.0f)) << i;
        EXPECT_EQ(motion[i].velocity, glm::vec3(0.0f)) << i;
    }
}

// ---- rebuilding

TEST(NavWorld, RebuildWithoutTheWallLetsBlockedAgentsThroughAndKeepsTheirState) {
    // Declared before the world and kept to the end, so the counts below span both builds. That is
    // how a second report after the rebuild would be noticed.
    LogCapture log;
    NavWorld world;
    const NavBox field = Field();
    const NavBox wall{{0, 1, 0}, {7, 1, 0.5f}, 0};  // across the whole field, no gap
    ASSERT_TRUE(world.Build({&field, 1}, {&wall, 1}));

    const NavAgentId walker = world.AddAgent({0, 0, -10});
    const glm::vec3 target(0, 0, 10);
    NavAgentParams slow;
    slow.maxSpeed = 2.0f;
    // This agent carries what a rebuild could lose: a speed of its own, the stopped flag and a
    // destination beyond the wall. It is stopped before it gets the destination, so it has not
    // taken a step when the mesh is replaced.
    const NavAgentId waiting = world.AddAgent({3, 0, -5}, slow);
    world.SetStopped(waiting, true);
    world.SetDestination(waiting, {3, 0, 5});

    for (int i = 0; i < 60 * 8; ++i) {
        world.SetDestination(walker, target);  // as gameplay does, every frame
        world.Update(kDt);
        // The wall is 0.5 m deep on either side of z 0, so its near face is at -0.5, and an
        // agent's centre past that would be inside it.
        ASSERT_LT(world.Position(walker).z, -0.5f) << "crossed the wall at step " << i;
    }
    const std::string blockedLine = "agent " + std::to_string(walker.index) + " cannot reach";
    // 480 calls of SetDestination with the same unreachable target may log a single line.
    // Repeating a destination has to be recognised as no change.
    EXPECT_EQ(CountLines(log, blockedLine), 1);
    // Partial means the path leads as near to the target as the mesh allows, so the agent walks on
    // and ends within a metre of the wall's face. A target far off the mesh gives Unreachable
    // instead.
    EXPECT_EQ(world.PathState(walker), NavPathState::Partial);
    EXPECT_GT(world.Position(walker).z, -1.5f) << "walks up to the wall";
    const glm::vec3 walkerBefore = world.Position(walker);
    const glm::vec3 waitingBefore = world.Position(waiting);

    ASSERT_TRUE(world.Build({&field, 1}, {}));
    ASSERT_TRUE(world.Contains(walker));
    ASSERT_TRUE(world.Contains(waiting));
    // The walker may shift by a few centimetres when it is put onto the new mesh, but the stopped
    // agent has to keep its position to the bit.
    EXPECT_LT(glm::distance(world.Position(walker), walkerBefore), 0.05f);
    EXPECT_EQ(world.Position(waiting), waitingBefore);
    EXPECT_TRUE(world.IsStopped(waiting));
    EXPECT_FLOAT_EQ(world.Speed(waiting), 2.0f);

    // The same target as before, now reachable. An agent that remembered the old answer and
    // ignored the repeated call would stay at the place where the wall stood.
    world.SetDestination(walker, target);
    EXPECT_GT(WalkUntilNear(world, walker, target, 60 * 6), 0);
    EXPECT_EQ(world.PathState(walker), NavPathState::Complete);
    EXPECT_EQ(world.Position(waiting), waitingBefore) << "still stopped after the rebuild";
    EXPECT_EQ(CountLines(log, blockedLine), 1) << "reported once, not again after the rebuild";

    world.SetStopped(waiting, false);
    float fastest = 0;
    // Ends on arrival or after 8 s; the 10 m take about 5 s at 2 m/s. The fastest speed on the way
    // shows whether the agent still has its own limit or fell back to the default.
    for (int i = 0; i < 60 * 8 && Horizontal(world.Position(waiting), {3, 0, 5}) > 0.2f; ++i) {
        world.Update(kDt);
        fastest = std::max(fastest, glm::length(world.Velocity(waiting)));
    }
    EXPECT_LT(Horizontal(world.Position(waiting), {3, 0, 5}), 0.2f);
    EXPECT_LE(fastest, 2.0f + 1e-3f) << "kept its own speed";
}

// A switch to a mesh from the cache keeps the agents as a rebuild does: ids, positions, parameters, stopped
// flags and destinations; the old mesh stays usable for the next switch back.
TEST(NavWorld, AMeshFromTheCacheKeepsEveryAgentAsARebuildDoes) {
    // Declared before the worlds that hold a pointer to it, so it is destroyed after them.
    NavMeshCache meshes;
    const NavBox field = Field();
    const NavBox wall{{0, 1, 0}, {7, 1, 0.5f}, 0};
    // Another world (an earlier scene, or a load-time warm-up) built both meshes.
    {
        // This world ends with the block while its two meshes stay in the cache, so a mesh must
        // not depend on the world that built it.
        NavWorld earlier({}, &meshes);
        ASSERT_TRUE(earlier.Build({&field, 1}, {&wall, 1}));
        ASSERT_TRUE(earlier.Build({&field, 1}, {}));
    }
    ASSERT_EQ(meshes.builds(), 2);

    NavWorld world({}, &meshes);
    // The same surface and obstacle as in the earlier world, so the build is answered from the
    // cache and builds() stays at 2.
    ASSERT_TRUE(world.Build({&field, 1}, {&wall, 1}));
    EXPECT_TRUE(world.MeshFromCache());
    const NavAgentId walker = world.AddAgent({0, 0, -10});
    NavAgentParams slow;
    slow.maxSpeed = 2.0f;
    const NavAgentId waiting = world.AddAgent({3, 0, -5}, slow);
    world.SetStopped(waiting, true);
    world.SetDestination(waiting, {3, 0, 5});
    const glm::vec3 target(0, 0, 10);
    world.SetDestination(walker, target);
    for (int i = 0; i < 60 * 4; ++i) world.Update(kDt);
    EXPECT_EQ(world.PathState(walker), NavPathState::Partial);
    const glm::vec3 walkerBefore = world.Position(walker);
    const glm::vec3 waitingBefore = world.Position(waiting);

    // Starts after the first build from the cache, so the single "kept from an earlier build" line
    // counted below belongs to the switch alone.
    LogCapture log;
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    EXPECT_EQ(meshes.builds(), 2) << "nothing built for the switch";
    EXPECT_TRUE(world.MeshFromCache());
    EXPECT_EQ(CountLines(log, "kept from an earlier build"), 1);
    ASSERT_TRUE(world.Contains(walker));
    ASSERT_TRUE(world.Contains(waiting));
    EXPECT_LT(glm::distance(world.Position(walker), walkerBefore), 0.05f);
    EXPECT_EQ(world.Position(waiting), waitingBefore);
    EXPECT_TRUE(world.IsStopped(waiting));
    EXPECT_FLOAT_EQ(world.Speed(waiting), 2.0f);
    EXPECT_TRUE(world.HasDestination(waiting));
    // No SetDestination since the switch: the target given on the old mesh has to be planned again
    // on the new one, where the way is open.
    EXPECT_GT(WalkUntilNear(world, walker, target, 60 * 6), 0) << "the destination set before holds";
    EXPECT_EQ(world.PathState(walker), NavPathState::Complete);
    EXPECT_EQ(world.Position(waiting), waitingBefore);

    // And back: the wall's mesh was never given up.
    ASSERT_TRUE(world.Build({&field, 1}, {&wall, 1}));
    EXPECT_EQ(meshes.builds(), 2);
    world.SetStopped(waiting, false);
    // The destination at z 5 is behind the wall again, so the walk ends before the face at -0.5.
    // The tolerance of 0.5 around -0.8 accepts a halt from -1.3 onwards.
    EXPECT_GT(WalkUntilNear(world, waiting, {3, 0, -0.8f}, 60 * 8, 0.5f), 0) << "walks up to the wall again";
}

// ---- growing the crowd

TEST(NavWorld, AFullCrowdGrowsUpToItsBoundAndKeepsEveryAgentAndItsDestination) {
    LogCapture log;
    NavSettings settings;
    // Starting with room for 4, the crowd doubles to 8 and 16. Another doubling would give 32, so
    // the bound cuts it to 24, which makes three growths in all.
    settings.crowdInitialCapacity = 4;
    settings.crowdCapacity = 24;
    NavWorld world(settings);
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    EXPECT_EQ(world.CrowdCapacity(), 4);

    std::vector<NavAgentId> ids;
    std::vector<glm::vec3> targets;
    for (int i = 0; i < 24; ++i) {
        // Twelve columns half a metre apart, from x -5 to 0.5, in two rows a metre apart. The
        // targets keep the same metre between the rows, so each agent has 40 m to walk and a place
        // of its own at the end.
        const float x = -5.0f + 0.5f * static_cast<float>(i % 12);
        const float z = -20.0f - 1.0f * static_cast<float>(i / 12);
        ids.push_back(world.AddAgent({x, 0, z}));
        targets.push_back({x, 0, 20.0f - 1.0f * static_cast<float>(i / 12)});
        world.SetDestination(ids.back(), targets.back());
        // Stopped before its first update, so the third agent has to come through all the later
        // growths exactly where it was put.
        if (i == 2) world.SetStopped(ids.back(), true);
        // Agents already walking when the crowd grows.
        for (int step = 0; step < 3; ++step) world.Update(kDt);
    }
    EXPECT_EQ(world.CrowdCapacity(), 24) << "4, 8, 16, then the bound";
    EXPECT_EQ(world.PlacedAgentCount(), 24) << "none refused below the bound";
    EXPECT_EQ(CountLines(log, "crowd grown"), 3);
    EXPECT_EQ(CountLines(log, "crowd is full"), 0);

    const NavAgentId extra = world.AddAgent({5, 0, 0});
    // AddAgent still hands out an id when the crowd is at its bound, but the agent has no place on
    // the mesh. It is removed again so that it cannot take up a place in the rebuild below.
    EXPECT_FALSE(world.IsOnMesh(extra));
    EXPECT_EQ(CountLines(log, "crowd is full (24 agents)"), 1) << "the bound still holds";
    world.RemoveAgent(extra);

    // Growing and rebuilding happen outside the crowd's own update, and its clock knows nothing of them.
    EXPECT_GT(world.crowdUpdateSeconds(), 0.0);
    const double crowdClock = world.crowdUpdateSeconds();
    NavSettings small = settings;
    // Room for 1 grows to 2 and then to 4 for three agents. This world is never updated, so its
    // clock must read exactly zero although it has grown twice.
    small.crowdInitialCapacity = 1;
    NavWorld other(small);
    ASSERT_TRUE(other.Build({&field, 1}, {}));
    for (int i = 0; i < 3; ++i) other.AddAgent({-4.0f + 2.0f * static_cast<float>(i), 0, 0});
    EXPECT_EQ(other.CrowdCapacity(), 4);
    EXPECT_EQ(other.crowdUpdateSeconds(), 0.0);
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    EXPECT_EQ(world.CrowdCapacity(), 24) << "a rebuild keeps the room grown to";
    EXPECT_EQ(world.crowdUpdateSeconds(), crowdClock);

    const glm::vec3 held = world.Position(ids[2]);
    // 14 s at 3.5 m/s is 49 m, enough for the 40 m walk with some time for agents to get out of
    // each other's way.
    for (int step = 0; step < 60 * 14; ++step) world.Update(kDt);
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(world.Contains(ids[i]));
        if (i == 2) {
            EXPECT_EQ(world.Position(ids[i]), held) << "still stopped";
            EXPECT_TRUE(world.HasDestination(ids[i]));
        } else {
            EXPECT_LT(Horizontal(world.Position(ids[i]), targets[i]), 0.3f) << "agent " << i;
        }
    }
}

// Past crowdDoublesUpTo a full crowd grows by a quarter, so a large battle holds little more room than
// it walks; each room in turn is logged.
TEST(NavWorld, ALargeCrowdGrowsByAQuarter) {
    LogCapture log;
    NavSettings settings;
    // Up to 8 the room doubles, and from there a quarter is added and rounded up: 8 + 2 = 10, 10 +
    // 2.5 gives 13, 13 + 3.25 gives 17, and 17 + 4.25 would pass the bound and becomes 20. The
    // five steps are the five log lines.
    settings.crowdInitialCapacity = 4;
    settings.crowdDoublesUpTo = 8;
    settings.crowdCapacity = 20;
    NavWorld world(settings);
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    std::vector<int> rooms = {world.CrowdCapacity()};
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(world.IsOnMesh(world.AddAgent({-5.0f + 0.5f * static_cast<float>(i % 20), 0, -20.0f})));
        // The room is noted when it differs from the last one, so the list holds the sequence of
        // sizes and not one entry per agent.
        if (world.CrowdCapacity() != rooms.back()) rooms.push_back(world.CrowdCapacity());
    }
    EXPECT_EQ(rooms, (std::vector<int>{4, 8, 10, 13, 17, 20}));
    EXPECT_EQ(CountLines(log, "crowd grown"), 5);
}

// Runs the same scene twice with a different initial room and compares the results value by value.
// Growth that lost or reordered any state of the agents would change how they steer round each
// other, and with it the final numbers.
TEST(NavWorld, GrowingChangesNothingInHowTheCrowdWalks) {
    // The same agents added the same way to a crowd that starts at its full size and to one that grows to
    // it while they walk: once both are the same size they move alike, to the bit.
    auto run = [](int initial) {
        NavSettings settings;
        settings.crowdInitialCapacity = initial;
        settings.crowdCapacity = 32;
        NavWorld world(settings);
        const NavBox field = Field();
        const NavBox block{{0, 1, 0}, {2, 1, 1}, 0.3f};
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // lambda that returns a vector.
        EXPECT_TRUE(world.Build({&field, 1}, {&block, 1}));
        std::vector<NavAgentId> ids;
        for (int i = 0; i < 32; ++i) {
            const float x = -4.0f + 0.6f * static_cast<float>(i % 8);
            ids.push_back(world.AddAgent({x, 0, -15.0f - 0.7f * static_cast<float>(i / 8)}));
            // Targets are mirrored in x, so the agents' ways cross and they have to react to one
            // another. The update after each one added makes the growth fall in the middle of the
            // walk.
            world.SetDestination(ids.back(), {-x, 0, 15});
            world.Update(kDt);
        }
        for (int step = 0; step < 240; ++step) world.Update(kDt);
        std::vector<glm::vec3> where;
        for (NavAgentId id : ids) {
            where.push_back(world.Position(id));
            where.push_back(world.Velocity(id));
        }
        return where;
    };
    const std::vector<glm::vec3> grown = run(2);
    const std::vector<glm::vec3> fullSize = run(32);
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test first. Even entries are positions and odd ones velocities, so value 7 is the velocity
    // of the fourth agent.
    ASSERT_EQ(grown.size(), fullSize.size());
    for (size_t i = 0; i < grown.size(); ++i) EXPECT_EQ(grown[i], fullSize[i]) << "value " << i;
}

// ---- many agents

TEST(NavWorld, TwoThousandAgentsAllWalk) {
    LogCapture log;
    NavWorld world;
    const NavBox field = Field();
    const NavBox blocks[] = {{{-3, 1, 0}, {1, 1, 1}, 0}, {{3, 1, 10}, {1, 1, 1}, 0.4f}};
    ASSERT_TRUE(world.Build({&field, 1}, blocks));

    NavAgentParams params;
    params.radius = 0.2f;
    std::vector<NavAgentId> ids;
    std::vector<glm::vec3> starts;
    // Rows of 21 agents, x from -5 to 5, until 2000 are placed: 95 full rows and 5 agents in the
    // last, which starts at z -29 + 0.6 * 95 = 28. With a radius of 0.2 neighbours half a metre
    // apart do not overlap at the start.
    for (int row = 0; ids.size() < 2000; ++row) {
        for (int col = 0; col < 21 && ids.size() < 2000; ++col) {
            const glm::vec3 start(-5 + 0.5f * col, 0, -29 + 0.6f * row);
            const NavAgentId id = world.AddAgent(start, params);
            // Four metres straight ahead, cut off at z 29.5 to stay on the field. Even the last
            // row then has 1.5 m to go, well above the 0.25 m that counts as moving.
            world.SetDestination(id, {start.x, 0, std::min(start.z + 4, 29.5f)});
            ids.push_back(id);
            // The position is read back and not taken from start, because some starts lie inside a
            // block and the agent is then placed elsewhere.
            starts.push_back(world.Position(id));
        }
    }
    ASSERT_EQ(world.PlacedAgentCount(), 2000);

    for (int frame = 0; frame < 100; ++frame) world.Update(kDt);

    int still = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const glm::vec3 p = world.Position(ids[i]);
        if (Horizontal(p, starts[i]) < 0.25f) ++still;
        ASSERT_LE(std::abs(p.x), 6.0f);
        ASSERT_LE(std::abs(p.z), 31.0f);
        ASSERT_NEAR(p.y, 0, 0.02f);
    }
    EXPECT_EQ(still, 0) << "agents that did not get going";
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// ---- agents and destinations off the mesh

TEST(NavWorld, AgentOffTheMeshIsReportedOnceAndStaysPut) {
    LogCapture log;
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));

    const glm::vec3 where(30, 0, 0);
    const NavAgentId id = world.AddAgent(where);
    // An agent that could not be placed is still an agent: it has a valid id and keeps its
    // position and destination, and it lacks just a place on the mesh.
    ASSERT_FALSE(id.IsNull());
    EXPECT_TRUE(world.Contains(id));
    EXPECT_FALSE(world.IsOnMesh(id));
    world.SetDestination(id, {0, 0, 0});
    for (int i = 0; i < 60; ++i) {
        // Writing the position back tries the same unusable place sixty times. The report has to
        // come once per agent and not once per attempt.
        world.Teleport(id, world.Position(id));
        world.Update(kDt);
    }
    EXPECT_EQ(world.Position(id), where);
    EXPECT_EQ(world.Velocity(id), glm::vec3(0.0f));
    EXPECT_EQ(world.PathState(id), NavPathState::Unreachable);
    EXPECT_EQ(CountLines(log, "agent " + std::to_string(id.index) + " stays put"), 1);
    EXPECT_EQ(log.Errors().size(), 1u);

    // Teleported onto the field it is placed and walks to the destination it was given.
    world.Teleport(id, {0, 0, -5});
    EXPECT_TRUE(world.IsOnMesh(id));
    // The destination was given while the agent was off the mesh. It must have been kept, since
    // nothing sets it again after the teleport.
    EXPECT_GT(WalkUntilNear(world, id, {0, 0, 0}, 60 * 3), 0);
}

TEST(NavWorld, DestinationFarFromTheMeshIsReportedOnceAndTheAgentStaysPut) {
    LogCapture log;
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId id = world.AddAgent({0, 0, 0});
    world.SetDestination(id, {0, 0, 10});
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    const glm::vec3 before = world.Position(id);

    for (int i = 0; i < 60; ++i) {
        // z 80 is some 49 m past the end of the field, too far to be taken to the nearest point of
        // the mesh. The agent therefore halts at once and does not walk to the edge.
        world.SetDestination(id, {0, 0, 80});
        world.Update(kDt);
    }
    EXPECT_LT(Horizontal(world.Position(id), before), 0.01f) << "halts where the target was given";
    EXPECT_EQ(world.Velocity(id), glm::vec3(0.0f));
    EXPECT_EQ(world.PathState(id), NavPathState::Unreachable);
    EXPECT_EQ(CountLines(log, "cannot reach"), 1);

    world.SetDestination(id, {0, 0, 10});
    EXPECT_GT(WalkUntilNear(world, id, {0, 0, 10}, 60 * 5), 0) << "a reachable target works again";
}

TEST(NavWorld, CrowdFullIsReportedAndTheExtraAgentsWaitTheirTurn) {
    LogCapture log;
    NavSettings settings;
    settings.crowdCapacity = 3;
    NavWorld world(settings);
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));

    std::vector<NavAgentId> ids;
    // The first three of the five, at x -4, -2 and 0, get a place. The two at x 2 and 4 are left
    // out, and each of them accounts for one "crowd is full" line.
    for (int i = 0; i < 5; ++i) ids.push_back(world.AddAgent({-4.0f + 2.0f * i, 0, -10}));
    EXPECT_EQ(world.AgentCount(), 5);
    EXPECT_EQ(world.PlacedAgentCount(), 3);
    EXPECT_EQ(CountLines(log, "crowd is full"), 2);
    for (NavAgentId id : ids) {
        EXPECT_TRUE(world.Contains(id));
        // The agents left out get a destination too. It waits with them and is used once a place
        // is free.
        world.SetDestination(id, world.Position(id) + glm::vec3(0, 0, 20));
    }
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    EXPECT_EQ(world.Position(ids[4]), glm::vec3(4, 0, -10)) << "an agent left out stays put";
    EXPECT_GT(world.Position(ids[0]).z, -9.0f);
    EXPECT_EQ(CountLines(log, "crowd is full"), 2) << "once per agent";

    // Room is made; the next move puts a waiting agent in.
    world.RemoveAgent(ids[0]);
    EXPECT_FALSE(world.Contains(ids[0]));
    // Removing an agent does not bring in a waiting one by itself; here the Teleport makes the
    // attempt. The destination from before, at z 10, still applies, 19 m ahead.
    world.Teleport(ids[4], {4, 0, -9});
    EXPECT_TRUE(world.IsOnMesh(ids[4]));
    EXPECT_GT(WalkUntilNear(world, ids[4], {4, 0, 10}, 60 * 10), 0);

    // A removed agent's id stays dead even when its slot is reused.
    const NavAgentId reused = world.AddAgent({0, 0, 0});
    // The slot comes back with the same index, so an id is told apart by more than its index.
    // Anything that looked up agents by index alone would let the old id steer the new agent.
    EXPECT_EQ(reused.index, ids[0].index);
    EXPECT_NE(reused, ids[0]);
    // Adding the agent above may have logged lines of its own, so the log is emptied before the
    // call on the dead id is counted.
    log.Clear();
    world.SetDestination(ids[0], {0, 0, 5});
    EXPECT_EQ(CountLines(log, "no agent"), 1);
    EXPECT_FALSE(world.HasDestination(reused));
}

// ---- failed builds

struct FailedBuildCase {
    const char* name;
    std::vector<NavBox> surfaces;
    std::vector<NavBox> obstacles;
};
void PrintTo(const FailedBuildCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedBuild : public ::testing::TestWithParam<FailedBuildCase> {};

// A build that fails takes the old mesh away instead of keeping it. Agents hold their positions
// without a mesh, new ones can be added and given destinations, and the next good build sets them
// all walking.
TEST_P(FailedBuild, IsReportedOnceAndAgentsWaitForTheNextBuild) {
    const FailedBuildCase& c = GetParam();
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId early = world.AddAgent({0, 0, -10});
    world.SetDestination(early, {0, 0, 10});
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    const glm::vec3 reached = world.Position(early);

    LogCapture log;
    EXPECT_FALSE(world.Build(c.surfaces, c.obstacles));
    EXPECT_EQ(CountLines(log, "navigation mesh not built"), 1);
    EXPECT_FALSE(world.IsBuilt());
    EXPECT_EQ(world.Mesh(), nullptr);

    // Added and sent off while there is no mesh, so both its place and its path have to be made up
    // for by the next successful build.
    const NavAgentId late = world.AddAgent({2, 0, -10});
    world.SetDestination(late, {2, 0, 10});
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    // The early agent was in full walk when the mesh went. Its position must be exactly the one
    // from before the failed build, thirty updates later.
    EXPECT_EQ(world.Position(early), reached);
    EXPECT_EQ(world.Position(late), glm::vec3(2, 0, -10));
    EXPECT_EQ(CountLines(log, "navigation mesh not built"), 1) << "agents add no lines of their own";

    ASSERT_TRUE(world.Build({&field, 1}, {}));
    EXPECT_GT(WalkUntilNear(world, early, {0, 0, 10}, 60 * 8), 0);
    EXPECT_GT(WalkUntilNear(world, late, {2, 0, 10}, 60 * 8), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedBuild,
    ::testing::Values(
        FailedBuildCase{"NoSurfaces", {}, {}},
        FailedBuildCase{"OnlyObstacles", {}, {NavBox{{0, 1, 0}, {1, 1, 1}, 0}}},
        FailedBuildCase{"TooSmallToStandOn", {NavBox{{0, -0.5f, 0}, {0.3f, 0.5f, 0.3f}, 0}}, {}},
        FailedBuildCase{"CoveredByAnObstacle", {Field()}, {NavBox{{0, 1, 0}, {7, 1, 32}, 0}}},
        FailedBuildCase{
            "NotANumber", {NavBox{{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {6, 0.5f, 31}, 0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bad input

TEST(NavWorld, BadInputGetsOneErrorLineAndChangesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavWorld world;
    const NavBox field = Field();
    ASSERT_TRUE(world.Build({&field, 1}, {}));
    const NavAgentId id = world.AddAgent({0, 0, 0});
    world.SetDestination(id, {0, 0, 10});

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The lambdas capture by reference and run in the loop below, so what they use has to be
    // declared before this list. A new kind of bad call needs just another entry.
    const std::vector<Case> cases = {
        {"AddAgent at NaN",
         [&] {
             EXPECT_TRUE(world.AddAgent({nan, 0, 0}).IsNull());
         }},
        {"SetDestination to NaN",
         [&] {
             world.SetDestination(id, {0, nan, 0});
         }},
        {"Teleport to infinity",
         [&] {
             world.Teleport(id, {std::numeric_limits<float>::infinity(), 0, 0});
         }},
        {"negative speed", [&] { world.SetSpeed(id, -1.0f); }},
        {"NaN speed", [&] { world.SetSpeed(id, nan); }},
        {"NaN time step", [&] { world.Update(nan); }},
        {"negative time step", [&] { world.Update(-kDt); }},
        {"never-issued id",
         [&] {
             world.Teleport(NavAgentId{999, 1}, {0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that one call's lines cannot hide that another logged
        // none or two.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.Errors().size(), 1u) << c.name;
    }
    EXPECT_EQ(world.AgentCount(), 1);
    // The updates with a NaN and a negative time step were refused and no valid one has run, so
    // the agent must still be where it was added.
    EXPECT_LT(Horizontal(world.Position(id), {0, 0, 0}), 1e-6f);
    EXPECT_FLOAT_EQ(world.Speed(id), NavAgentParams{}.maxSpeed);
    EXPECT_GT(WalkUntilNear(world, id, {0, 0, 10}, 60 * 5), 0) << "the destination set before still holds";

    // A null id means "no agent": ignored without a word.
    LogCapture quiet;
    world.SetDestination(NavAgentId{}, {0, 0, 0});
    world.RemoveAgent(NavAgentId{});
    EXPECT_TRUE(quiet.Errors().empty());

    // Unusable parameters fall back to the defaults with one line; the agent still walks.
    LogCapture paramsLog;
    NavAgentParams broken;
    broken.radius = -1;
    broken.maxSpeed = nan;
    const NavAgentId repaired = world.AddAgent({3, 0, 0}, broken);
    // Two parameters are unusable but one line reports them, so the count is per agent and not per
    // value.
    EXPECT_EQ(paramsLog.Errors().size(), 1u);
    EXPECT_TRUE(world.IsOnMesh(repaired));
    EXPECT_FLOAT_EQ(world.Speed(repaired), NavAgentParams{}.maxSpeed);
    // Detour's getAgentCount gives the number of slots and not of agents in use, so the inactive
    // ones have to be skipped. The radius is read from Detour's own parameters, to show what the
    // crowd really works with.
    for (int i = 0; i < world.Crowd()->getAgentCount(); ++i) {
        const dtCrowdAgent* agent = world.Crowd()->getAgent(i);
        if (agent->active) {
            EXPECT_GT(agent->params.radius, 0.0f);
        }
    }
}

// The settings are taken by the constructor without complaint and judged in Build. Each case
// spoils one value of otherwise default settings, and the line has to name that value.
TEST(NavWorld, UnusableSettingsFailTheBuildWithOneLine) {
    struct Case {
        const char* name;
        std::function<void(NavSettings&)> change;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"no crowd room", [](NavSettings& s) { s.crowdCapacity = 0; }, "crowd capacity"},
        {"a corridor shorter than Detour's quick search",
         [](NavSettings& s) { s.corridorPolygons = NavSettingLimits::kMinCorridorPolygons - 1; },
         "corridor length"},
        {"a corridor past the bound",
         [](NavSettings& s) { s.corridorPolygons = NavSettingLimits::kMaxCorridorPolygons + 1; },
         "corridor length"},
    };
    for (const Case& c : cases) {
        NavSettings settings;
        c.change(settings);
        NavWorld world(settings);
        const NavBox field = Field();
        LogCapture log;
        EXPECT_FALSE(world.Build({&field, 1}, {})) << c.name;
        EXPECT_EQ(log.Errors().size(), 1u) << c.name;
        EXPECT_EQ(CountLines(log, c.line), 1) << c.name;
    }
}

// A path longer than the corridor holds is walked in pieces: the agent walks what its corridor holds,
// the crowd plans on as that end comes near, and the agent arrives where an agent with room for the whole
// path does.
TEST(NavWorld, APathLongerThanTheCorridorIsWalkedToItsEnd) {
    // A slalom down the 62 m field: walls from alternate sides leave a 2 m gap, so the mesh is cut into
    // many polygons along the way.
    std::vector<NavBox> walls;
    // Walls 10 m wide and centred at x 1 or -1 in turn, so the gap is at x -6 to -4, then at 4 to
    // 6. They stand 2.4 m apart from z -27.5 to 27.7, which leaves start and target outside the
    // slalom.
    for (int i = 0; i < 24; ++i) {
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        walls.push_back(NavBox{{side * 1.0f, 1, -27.5f + 2.4f * static_cast<float>(i)}, {5, 1, 0.3f}, 0});
    }
    const NavBox field = Field();
    const glm::vec3 start(0, 0, -30), target(0, 0, 30);
    int longest[2] = {0, 0};
    glm::vec3 ends[2];
    int index = 0;
    // The order matters: index 0 of both arrays belongs to the shortest corridor allowed and index
    // 1 to the one with room for the whole path, and the checks at the end rely on it.
    for (const int corridor : {NavSettingLimits::kMinCorridorPolygons, 1024}) {
        NavSettings settings;
        settings.corridorPolygons = corridor;
        NavWorld world(settings);
        ASSERT_TRUE(world.Build({&field, 1}, walls));
        const NavAgentId id = world.AddAgent(start);
        ASSERT_TRUE(world.IsOnMesh(id));
        world.SetDestination(id, target);
        for (int step = 0; step < 60 * 120; ++step) {
            world.Update(kDt);
            // The single agent sits in slot 0 of the crowd. getPathCount is the number of polygons
            // its corridor holds at the moment, so the largest value over the walk is what the
            // limit has to be compared with.
            longest[index] = std::max(longest[index], world.Crowd()->getAgent(0)->corridor.getPathCount());
            if (Horizontal(world.Position(id), target) < 0.2f) break;
        }
        ends[index++] = world.Position(id);
        EXPECT_LT(Horizontal(world.Position(id), target), 0.2f) << "corridor of " << corridor;
    }
    // The short corridor never held more than its length, and the slalom really needs more.
    EXPECT_LE(longest[0], NavSettingLimits::kMinCorridorPolygons);
    // Guards the test itself: if the full path fitted into the short corridor, arriving with it
    // would prove nothing about planning on.
    EXPECT_GT(longest[1], NavSettingLimits::kMinCorridorPolygons);
    EXPECT_LT(Horizontal(ends[0], ends[1]), 0.2f);
}

}  // namespace
}  // namespace ff
