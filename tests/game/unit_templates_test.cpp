// The fired units as the shipped battle scenes build them: what a copy holds, and where a gate's clones
// land.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Runtime.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "game/GameComponents.h"
#include "game/cannon/GateMultiplier.h"
#include "game/cannon/PlayerController.h"
#include "game/flow/StageManager.h"
#include "game/units/AiAgent.h"

namespace fortfall {
namespace {

int CountObjects(const ff::Transform& t) {
    int n = 1;
    for (const ff::Transform* c : t.children()) n += CountObjects(*c);
    return n;
}

class ShippedUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(&prefs);
        ff::RegisterEngineComponents();
        RegisterGameComponents();
        const std::string assets = FORTFALL_ASSET_DIR;
        std::string error;
        auto loaded = ff::LoadSceneFile(assets + "/scenes/battle0.json", "Battle0", 1, error, assets);
        ASSERT_TRUE(loaded) << error;
        scene = &ff::Engine::Get().SetActiveScene(std::move(loaded));
        ff::Engine::Get().Tick(1.0 / 60.0);  // the gates start: each finds its formation
        ASSERT_NE(PlayerController::instance, nullptr);
        ASSERT_NE(StageManager::instance, nullptr);
        gate = scene->FindObjectOfType<GateMultiplier>();
        ASSERT_NE(gate, nullptr);
    }
    void TearDown() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(nullptr);
    }

    // A copy of the unit template standing where a shot would put it, in the battle's agent folder.
    AiAgent* Unit(const char* templateName, ff::Vec3 at, ff::Quat rotation) {
        const ff::GameObject* t = scene->FindTemplate(templateName);
        EXPECT_NE(t, nullptr) << templateName;
        if (!t) return nullptr;
        ff::GameObject* copy = ff::Instantiate(*t, at, rotation);
        copy->transform().SetParent(StageManager::instance->agents.Get(), true);
        return copy->GetComponent<AiAgent>();
    }

    ff::MemoryPreferenceStore prefs;
    ff::Scene* scene = nullptr;
    GateMultiplier* gate = nullptr;
};

TEST_F(ShippedUnitsTest, AShotOrACloneCopiesTheUnitAlone) {
    for (const char* name :
         {"MobBlue", "MobTeal", "MobPurple", "ChampionBlue", "ChampionTeal", "ChampionPurple"}) {
        SCOPED_TRACE(name);
        const ff::GameObject* t = scene->FindTemplate(name);
        ASSERT_NE(t, nullptr);
        const AiAgent* templ = t->GetComponent<AiAgent>();
        // The unit, its body and its burst point.
        EXPECT_EQ(CountObjects(t->transform()), 3);
        AiAgent* copy = Unit(name, ff::Vec3(0, 0, 8), ff::QuatIdentity());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(CountObjects(copy->transform()), 3);
        // The formations are the template's, shared; one per gate value, of that many points.
        ASSERT_EQ(copy->spawnPositions.size(), templ->spawnPositions.size());
        std::vector<int> points;
        for (size_t k = 0; k < copy->spawnPositions.size(); ++k) {
            EXPECT_EQ(copy->spawnPositions[k].Get(), templ->spawnPositions[k].Get());
            ASSERT_TRUE(copy->spawnPositions[k]);
            points.push_back(copy->spawnPositions[k]->transform().childCount());
        }
        EXPECT_EQ(points, (std::vector<int>{2, 3, 4, 6, 10}));
    }
}

// A gate's clones land where they landed when every unit carried its formations as children: the
// formation laid out in the unit's frame, bit for bit, with the unit's rotation.
TEST_F(ShippedUnitsTest, AGateClonesTheUnitWhereTheNestedFormationPutItsClones) {
    const ff::Vec3 at(2.0f, 0.0f, 12.0f);
    const ff::Quat turned = ff::QuatFromEuler(ff::Vec3(0.0f, 90.0f, 0.0f));  // facing +x
    struct Case {
        const char* unit;
        int value;
        int point;
        // A quarter turn takes a point (x, 0, z) ahead of the unit to (z, 0, -x); a champion's points are
        // 1.55 times as far apart, to the millimetre the scene file keeps.
        ff::Vec3 want;
    };
    const Case cases[] = {
        {"MobBlue", 2, 0, {2.45f, 0.0f, 12.25f}},        {"MobBlue", 2, 1, {2.45f, 0.0f, 11.75f}},
        {"MobBlue", 3, 2, {2.95f, 0.0f, 12.0f}},         {"MobBlue", 4, 3, {2.95f, 0.0f, 11.75f}},
        {"MobBlue", 6, 5, {2.95f, 0.0f, 11.5f}},         {"MobBlue", 10, 9, {3.95f, 0.0f, 12.0f}},
        {"MobBlue", 10, 0, {2.45f, 0.0f, 12.75f}},       {"ChampionTeal", 10, 9, {5.022f, 0.0f, 12.0f}},
        {"ChampionTeal", 6, 0, {2.698f, 0.0f, 12.775f}},
    };
    PlayerController* player = PlayerController::instance;
    ff::Collider* gateBox = gate->GetComponent<ff::Collider>();
    ASSERT_NE(gateBox, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " X" + std::to_string(c.value) + " point " +
                     std::to_string(c.point));
        gate->multiplierValue = c.value;
        gate->SetValues();
        AiAgent* unit = Unit(c.unit, at, turned);
        ASSERT_NE(unit, nullptr);
        const ff::GameObject* formation = unit->spawnPositions[static_cast<size_t>(gate->index)].Get();
        ASSERT_EQ(formation->transform().childCount(), c.value);

        // The old layout: the same formation as a child of an object standing exactly where the unit does.
        ff::GameObject* stand = scene->CreateGameObject("Stand", unit->transform().parent());
        stand->transform().SetLocalPosition(unit->transform().localPosition());
        stand->transform().SetLocalRotation(unit->transform().localRotation());
        stand->transform().SetLocalScale(unit->transform().localScale());
        ff::GameObject* nested = ff::Instantiate(*formation, &stand->transform());
        const ff::Quat rotation = unit->transform().rotation();

        const size_t before = player->totalAgents.size();
        unit->OnTriggerEnter(*gateBox);
        ASSERT_EQ(player->totalAgents.size(), before + static_cast<size_t>(c.value));
        for (int i = 0; i < c.value; ++i) {
            const ff::Transform& clone = player->totalAgents[before + static_cast<size_t>(i)]->transform();
            const ff::Vec3 was = nested->transform().GetChild(i)->position();
            EXPECT_EQ(clone.position().x, was.x) << i;
            EXPECT_EQ(clone.position().y, was.y) << i;
            EXPECT_EQ(clone.position().z, was.z) << i;
            EXPECT_EQ(clone.rotation(), rotation) << i;
        }
        const ff::Vec3 got =
            player->totalAgents[before + static_cast<size_t>(c.point)]->transform().position();
        EXPECT_NEAR(got.x, c.want.x, 1e-5f);
        EXPECT_NEAR(got.y, c.want.y, 1e-5f);
        EXPECT_NEAR(got.z, c.want.z, 1e-5f);
        ff::DestroyImmediate(stand);
    }
}

// The same sum wherever the agents' folder stands, turned, scaled and moved, and whatever the unit's
// own scale: every point of every formation, bit for bit.
TEST_F(ShippedUnitsTest, AFormationPointIsTheNestedPointWhereverTheUnitStands) {
    ff::Transform& folder = *StageManager::instance->agents;
    folder.SetLocalPosition(ff::Vec3(1.5f, 0.25f, -3.0f));
    folder.SetLocalRotation(ff::QuatFromEuler(ff::Vec3(0.0f, 33.0f, 0.0f)));
    folder.SetLocalScale(ff::Vec3(1.1f));
    for (const char* name : {"MobPurple", "ChampionBlue"}) {
        SCOPED_TRACE(name);
        AiAgent* unit =
            Unit(name, ff::Vec3(-1.3f, 0.0f, 17.7f), ff::QuatFromEuler(ff::Vec3(0.0f, -71.0f, 0.0f)));
        ASSERT_NE(unit, nullptr);
        unit->transform().SetLocalScale(ff::Vec3(0.9f));
        ff::GameObject* stand = scene->CreateGameObject("Stand", &folder);
        stand->transform().SetLocalPosition(unit->transform().localPosition());
        stand->transform().SetLocalRotation(unit->transform().localRotation());
        stand->transform().SetLocalScale(unit->transform().localScale());
        for (size_t k = 0; k < unit->spawnPositions.size(); ++k) {
            ff::GameObject* nested = ff::Instantiate(*unit->spawnPositions[k], &stand->transform());
            for (int i = 0; i < nested->transform().childCount(); ++i) {
                ff::Vec3 at;
                ASSERT_TRUE(unit->FormationPoint(static_cast<int>(k), i, at));
                const ff::Vec3 was = nested->transform().GetChild(i)->position();
                EXPECT_TRUE(at.x == was.x && at.y == was.y && at.z == was.z) << k << " " << i;
            }
            ff::Vec3 none;
            EXPECT_FALSE(unit->FormationPoint(static_cast<int>(k), nested->transform().childCount(), none));
        }
        ff::DestroyImmediate(stand);
    }
}

}  // namespace
}  // namespace fortfall
