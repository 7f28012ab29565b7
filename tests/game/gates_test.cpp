#include <algorithm>
#include <string>

#include "BattleFixture.h"
#include "game/cannon/PortalScript.h"
#include "game/presentation/SelfDestruct.h"

namespace fortfall {
namespace {

class GatesTest : public test::BattleFixture {
protected:
    GateMultiplier* MakeGate(int value, float z, int sceneIndex = 0) {
        ff::GameObject* gate = Make("Gate");
        gate->SetTag("MultiplierGate");
        gate->SetLayer(test::GateLayer);
        gate->transform().SetPosition(ff::Vec3(0, 0, z));
        auto* box = gate->AddComponent<ff::BoxCollider>();
        box->size = ff::Vec3(12, 2, 1);
        box->isTrigger = true;
        Make("Label", &gate->transform())->AddComponent<ff::Text>();
        auto* g = gate->AddComponent<GateMultiplier>();
        g->multiplierValue = value;
        g->index = sceneIndex;
        return g;
    }
    // Agents listed by the controller, live ones only.
    std::vector<AiAgent*> Agents() const {
        std::vector<AiAgent*> out;
        for (auto& a : player->totalAgents) {
            if (a) out.push_back(a->GetComponent<AiAgent>());
        }
        return out;
    }
    static int Passes(const AiAgent& a, const GateMultiplier& g) {
        return static_cast<int>(std::count_if(a.interactedGates.begin(), a.interactedGates.end(),
                                               [&](const ff::Ref<ff::GameObject>& r) { return r.Get() == &g.gameObject(); }));
    }
    void MoveAll(float z) {
        for (AiAgent* a : Agents()) {
            ff::Vec3 p = a->transform().position();
            a->transform().SetPosition(ff::Vec3(p.x, p.y, z));
        }
    }
};

TEST_F(GatesTest, LabelAndFormationFollowTheValue) {
    struct Case {
        int value;
        int want;
    };
    std::vector<GateMultiplier*> gates;
    const Case cases[] = {{2, 0}, {3, 1}, {4, 2}, {6, 3}, {10, 4}, {5, 3}, {1, 3}};
    for (const Case& c : cases) gates.push_back(MakeGate(c.value, 10.0f + static_cast<float>(gates.size()) * 3, 3));
    Frame();
    for (size_t i = 0; i < gates.size(); ++i) {
        EXPECT_EQ(gates[i]->index, cases[i].want) << cases[i].value;
        EXPECT_EQ(gates[i]->gameObject().GetComponentInChildren<ff::Text>()->text, "X" + std::to_string(cases[i].value));
    }
}

struct CloneCase {
    int value;
    int formation;
};

class GateCloneTest : public GatesTest, public ::testing::WithParamInterface<CloneCase> {};

// A gate of value n replaces the agent with n clones at the first n points of its formation; 1 makes
// one copy at point 0, 0 removes the agent.
TEST_P(GateCloneTest, GateClonesTheAgentAtItsFormationPoints) {
    const CloneCase c = GetParam();
    GateMultiplier* gate = MakeGate(c.value, 20);
    Frame();
    AiAgent* agent = AgentAt(ff::Vec3(1, 0, 20), 1);
    agent->myDest = forts[1];
    // A clone's full size is its agent's body size: made 1 here, as the check at the end reads.
    agent->body->transform().SetLocalScale(ff::Vec3(1.0f));
    // The shipped units share their formations: laid out in the unit's frame, outside its tree.
    ff::Transform& formation = agent->spawnPositions[static_cast<size_t>(c.formation)]->transform();
    ASSERT_FALSE(formation.IsChildOf(agent->transform()));
    std::vector<ff::Vec3> points;
    for (ff::Transform* p : formation.children()) points.push_back(agent->transform().TransformPoint(p->position()));
    ff::Ref<ff::GameObject> original(&agent->gameObject());
    // Checked in the frame of the contact, before the clones have walked off.
    ASSERT_GT(FramesUntil([&] { return !original; }, 5), 0);
    std::vector<AiAgent*> clones = Agents();
    ASSERT_EQ(clones.size(), static_cast<size_t>(c.value));
    for (size_t i = 0; i < clones.size(); ++i) {
        // The crowd has had one step to spread them; the points are 0.5 apart.
        EXPECT_LT(glm::distance(clones[i]->transform().position(), points[i]), 0.2f) << i;
        EXPECT_TRUE(clones[i]->isnew);
        EXPECT_EQ(clones[i]->myEnemyFort, 1);
        EXPECT_EQ(clones[i]->myDest.Get(), forts[1]);
        EXPECT_GE(Passes(*clones[i], *gate), 1);
    }
    // The clones start inside the gate that made them and walk out of it as they are, popped in.
    Frames(30);
    EXPECT_EQ(Agents().size(), static_cast<size_t>(c.value));
    for (AiAgent* a : Agents()) EXPECT_EQ(a->body->transform().localScale(), ff::Vec3(1.0f));
}

INSTANTIATE_TEST_SUITE_P(Values, GateCloneTest, ::testing::Values(CloneCase{3, 1}, CloneCase{1, 0}, CloneCase{0, 0}),
                         [](const auto& info) { return "Value" + std::to_string(info.param.value); });

TEST_F(GatesTest, ACrowdPassingCountsUpOnOnePopAtATime) {
    GateMultiplier* gate = MakeGate(3, 20);
    ff::GameObject* pop = Template("PlusText");
    pop->AddComponent<ff::Text>();
    pop->AddComponent<SelfDestruct>()->timer = 0.6f;
    gate->popText = pop;
    Frame();
    auto shown = [&] {
        std::vector<std::string> texts;
        for (ff::GameObject* r : scene->roots()) {
            if (r->name == "PlusText") texts.push_back(r->GetComponent<ff::Text>()->text);
        }
        return texts;
    };
    AgentAt(ff::Vec3(-1, 0, 20));
    AgentAt(ff::Vec3(1, 0, 20));
    ASSERT_GT(FramesUntil([&] { return Agents().size() == 6; }, 5), 0);
    EXPECT_EQ(gate->popsShown, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"+4"});
    // Another pass while it rises adds to it.
    Frames(12);
    AgentAt(ff::Vec3(0, 0, 20));
    Frames(3);
    EXPECT_EQ(gate->popsShown, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"+6"});
    // Once it has gone, the next pass starts a new one.
    Frames(40);
    EXPECT_TRUE(shown().empty());
    AgentAt(ff::Vec3(0, 0, 20));
    Frames(3);
    EXPECT_EQ(gate->popsShown, 2);
    EXPECT_EQ(shown(), std::vector<std::string>{"+2"});
}

TEST_F(GatesTest, ClonesIgnoreTheirAncestorsGatesButTakeNewOnes) {
    GateMultiplier* first = MakeGate(2, 20);
    GateMultiplier* second = MakeGate(3, 40);
    Frame();
    AgentAt(ff::Vec3(0, 0, 20));
    Frames(3);
    ASSERT_EQ(Agents().size(), 2u);

    MoveAll(40);
    Frames(3);
    std::vector<AiAgent*> grandchildren = Agents();
    ASSERT_EQ(grandchildren.size(), 6u);
    for (AiAgent* a : grandchildren) {
        EXPECT_GE(Passes(*a, *first), 1);
        EXPECT_GE(Passes(*a, *second), 1);
    }
    // Back through both gates: nothing happens.
    MoveAll(20);
    Frames(3);
    MoveAll(40);
    Frames(3);
    EXPECT_EQ(Agents().size(), 6u);
    EXPECT_EQ(AliveAgents(), 6);
}

// A gate of value 10 spreads its clones forward into a gate right behind it, which clones them again
// while their bodies are still popping in: every body still ends at its full size.
TEST_F(GatesTest, ClonesOfAFreshCloneGrowToFullSize) {
    MakeGate(10, 20);
    MakeGate(2, 21);
    ff::GameObject* giant = SpawnAgent(giantTemplate, ff::Vec3(0.5f, 0, 20));
    giant->GetComponent<AiAgent>()->body->transform().SetLocalScale(ff::Vec3(1.5f));
    Frame();
    Frames(30);
    ASSERT_GT(Agents().size(), 10u);
    for (AiAgent* a : Agents()) EXPECT_EQ(a->body->transform().localScale(), ff::Vec3(1.5f));
}

TEST_F(GatesTest, PortalDuringTheLaunchMoveDropsTheMoveAndItsCompletion) {
    mobTemplate->GetComponent<ff::NavAgent>()->SetEnabled(false);
    ff::GameObject* portal = Make("Portal");
    portal->SetTag("Portal");
    portal->SetLayer(test::GateLayer);
    portal->transform().SetPosition(ff::Vec3(0, 0, 2.6f));
    auto* box = portal->AddComponent<ff::BoxCollider>();
    box->size = ff::Vec3(4, 2, 0.4f);
    box->isTrigger = true;
    ff::GameObject* exit = Make("PortalOut");
    exit->transform().SetPosition(ff::Vec3(2, 0, 50));
    portal->AddComponent<PortalScript>()->portalOut = &exit->transform();

    Hold();
    ASSERT_GT(FramesUntil([&] { return !player->totalAgents.empty(); }, 30), 0);
    Release();
    ff::GameObject* agent = player->totalAgents[0].Get();
    ff::Transform* dest = &agent->GetComponent<AiAgent>()->myDest->transform();
    Frames(30);
    EXPECT_NEAR(glm::distance(agent->transform().position(), ff::Vec3(2, 0, 50)), 0.0f, 1e-4f);
    EXPECT_FALSE(agent->GetComponent<ff::NavAgent>()->enabled());
    EXPECT_EQ(&agent->GetComponent<AiAgent>()->myDest->transform(), dest);
}

}  // namespace
}  // namespace fortfall
