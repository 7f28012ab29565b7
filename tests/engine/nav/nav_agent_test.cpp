/*
 * Walks NavAgents over one flat lane, frame by frame, and checks where their transforms end up.
 * The fixture lays the same ground for each test; Agent and Wall put objects on it, then a test
 * sets destinations, runs Frames and measures the distance to a goal or to an earlier position.
 * NavSystem is one shared instance, so SetUp hands it the new scene before anything is placed.
 */
#include <cmath>

#include "../core/TestSupport.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"

namespace ff {
namespace {

class NavAgentTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        NavSystem::Get().OnSceneChanged(*scene);
        GameObject* ground = scene->CreateGameObject("Ground");
        ground->transform().SetPosition(Vec3(0, -0.5f, 15));
        // A box 12 by 40 centred at (0, -0.5, 15) covers x -6 to 6 and z -5 to 35, with its top at
        // y 0, where the agents start.
        ground->AddComponent<NavSurface>()->size = Vec3(12, 1, 40);
    }
    NavAgent* Agent(Vec3 at) {
        GameObject* go = scene->CreateGameObject("Agent");
        go->transform().SetPosition(at);
        auto* a = go->AddComponent<NavAgent>();
        a->speed = 5.0f;
        return a;
    }
    GameObject* Wall(Vec3 at, Vec3 size, Transform* parent = nullptr) {
        GameObject* go = scene->CreateGameObject("Wall", parent);
        go->transform().SetPosition(at);
        go->AddComponent<NavObstacle>()->size = size;
        return go;
    }
    static float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(NavAgentTest, WalksToItsDestinationAroundAnObstacleAndWritesItsTransform) {
    // Covers x -4 to 4, which leaves 2 m of ground open on either side.
    Wall(Vec3(0, 0.5f, 10), Vec3(8, 1, 1));
    NavAgent* a = Agent(Vec3(0, 0, 2));
    a->SetDestination(Vec3(0, 0, 20));
    bool crossedWall = false;
    for (int i = 0; i < 60 * 10; ++i) {
        // One frame at a time, so that a path cut through the wall is caught on the way and not
        // judged by its end point alone.
        Frames(1);
        Vec3 p = a->transform().position();
        if (std::fabs(p.z - 10) < 0.5f && std::fabs(p.x) < 4.0f) crossedWall = true;
    }
    EXPECT_FALSE(crossedWall);
    EXPECT_LT(Flat(a->transform().position(), Vec3(0, 0, 20)), 0.5f);
}

TEST_F(NavAgentTest, StoppedHaltsAndMovingTheTransformTeleports) {
    NavAgent* a = Agent(Vec3(0, 0, 2));
    a->SetDestination(Vec3(0, 0, 30));
    Frames(30);
    a->isStopped = true;
    // Two frames let the stop take effect before the resting position is sampled.
    Frames(2);
    Vec3 held = a->transform().position();
    Frames(30);
    EXPECT_LT(Flat(a->transform().position(), held), 0.05f);
    a->isStopped = false;
    a->transform().SetPosition(Vec3(3, 0, 25));  // game code moves it: a teleport
    Frames(1);
    // The agent must take over the new position; if it wrote its own back, it would be near held
    // again.
    EXPECT_LT(Flat(a->transform().position(), Vec3(3, 0, 25)), 0.3f);
    Frames(120);
    EXPECT_LT(Flat(a->transform().position(), Vec3(0, 0, 30)), 0.5f);
}

TEST_F(NavAgentTest, SwitchingAnObstacleOffRebuildsTheMeshAndOpensTheWay) {
    GameObject* wall = Wall(Vec3(0, 0.5f, 10), Vec3(14, 1, 1));  // closes the lane
    NavAgent* a = Agent(Vec3(0, 0, 2));
    a->SetDestination(Vec3(0, 0, 20));
    Frames(240);
    EXPECT_LT(a->transform().position().z, 10.0f);
    // No new SetDestination follows: the agent has to find the opened way with the goal it already
    // has.
    wall->SetActive(false);
    Frames(300);
    EXPECT_LT(Flat(a->transform().position(), Vec3(0, 0, 20)), 0.5f);
}

TEST_F(NavAgentTest, ObstaclesSwitchedOffTakeTheMeshBuiltAheadAndKeepEveryAgent) {
    // Two stages' walls, each closing the lane, taken away one after the other.
    GameObject* first = scene->CreateGameObject("FirstStage");
    GameObject* second = scene->CreateGameObject("SecondStage");
    Wall(Vec3(0, 0.5f, 10), Vec3(14, 1, 1), &first->transform());
    Wall(Vec3(0, 0.5f, 20), Vec3(14, 1, 1), &second->transform());
    NavAgent* walker = Agent(Vec3(0, 0, 2));
    walker->SetDestination(Vec3(0, 0, 30));
    NavAgent* waiting = Agent(Vec3(3, 0, 4));
    waiting->SetDestination(Vec3(3, 0, 30));
    waiting->isStopped = true;
    NavSystem& nav = NavSystem::Get();
    Frames(1);
    // Each list names all the objects that will be off after that switch, so the second holds both
    // stages, not just the later one.
    GameObject* firstGone[] = {first};
    GameObject* bothGone[] = {first, second};
    ASSERT_TRUE(nav.PrebuildMesh(firstGone));
    ASSERT_TRUE(nav.PrebuildMesh(bothGone));
    Frames(240);
    EXPECT_LT(walker->transform().position().z, 10.0f);
    // The cache counts meshes really built, which must not change from here on; NavSystem's own
    // count still rises by one per switch, even when the mesh comes from the cache.
    const int built = nav.meshCache().builds();
    const int switches = nav.builds();

    for (GameObject* stage : {first, second}) {
        const Vec3 walkerAt = walker->transform().position();
        const Vec3 waitingAt = waiting->transform().position();
        stage->SetActive(false);
        Frames(1);
        EXPECT_EQ(nav.meshCache().builds(), built) << "no mesh built in the frame of the switch";
        EXPECT_TRUE(nav.world().MeshFromCache());
        EXPECT_EQ(nav.world().AgentCount(), 2);
        EXPECT_EQ(nav.world().PlacedAgentCount(), 2);
        EXPECT_LT(Flat(walker->transform().position(), walkerAt), 0.2f) << "walks on from where it stood";
        EXPECT_LT(Flat(waiting->transform().position(), waitingAt), 0.01f) << "still stopped";
        EXPECT_EQ(waiting->destination(), Vec3(3, 0, 30));
        Frames(240);
    }
    EXPECT_EQ(nav.builds(), switches + 2);
    EXPECT_LT(Flat(walker->transform().position(), Vec3(0, 0, 30)), 0.5f);
    waiting->isStopped = false;
    Frames(420);
    EXPECT_LT(Flat(waiting->transform().position(), Vec3(3, 0, 30)), 0.5f);
}

TEST_F(NavAgentTest, AgentSwitchedOnLaterTakesTheDestinationSetWhileOff) {
    NavAgent* a = Agent(Vec3(0, 0, 2));
    a->SetEnabled(false);
    a->SetDestination(Vec3(2, 0, 12));
    Frames(30);
    EXPECT_LT(Flat(a->transform().position(), Vec3(0, 0, 2)), 0.01f);
    a->SetEnabled(true);
    Frames(180);
    EXPECT_LT(Flat(a->transform().position(), Vec3(2, 0, 12)), 0.5f);
}

TEST_F(NavAgentTest, TwoThousandAgentsWalk) {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 2000; ++i) {
        // Forty to a row, 0.25 apart: i = 85 is column 5 of row 2, so x -3.75 and z 1.5. The 50
        // rows end at z 13.25.
        NavAgent* a = Agent(Vec3(-5.0f + static_cast<float>(i % 40) * 0.25f, 0, 1.0f + static_cast<float>(i / 40) * 0.25f));
        a->SetDestination(Vec3(0, 0, 30));
        agents.push_back(a);
    }
    Frames(60);
    int moved = 0;
    for (size_t i = 0; i < agents.size(); ++i) {
        float startZ = 1.0f + static_cast<float>(i / 40) * 0.25f;
        // Adds 1 for an agent more than 0.2 past its starting row. More than 1800 of 2000 must be,
        // which leaves room for some held up in the crowd.
        moved += agents[i]->transform().position().z > startZ + 0.2f;
    }
    EXPECT_GT(moved, 1800);
}

TEST_F(NavAgentTest, AnAgentOffTheMeshIsReportedOnceAndStaysPut) {
    LogCapture log;
    NavAgent* a = Agent(Vec3(100, 0, 100));
    a->SetDestination(Vec3(0, 0, 10));
    Frames(30);
    // One error after 30 frames: the report must not repeat while the agent stays off the mesh.
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_LT(Flat(a->transform().position(), Vec3(100, 0, 100)), 0.01f);
}

}  // namespace
}  // namespace ff
