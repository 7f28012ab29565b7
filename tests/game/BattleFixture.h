// A small battle for the game's tests: one level of two stages with two forts each, a level castle of
// two parts, a cannon model, stage and win cameras, effect and icon templates and the managers the battle
// code talks to, built in code (with the benchmarks' pieces, tests/support/BattleBuilder.h), at a fixed
// 1/60 s frame. Its units and sound table are the game's own: those of the shipped battle scene
// (tests/support/ShippedUnits.h), with that scene's layers and crowd settings, so a test plays the units a
// player's battle does.
#pragma once

#include <gtest/gtest.h>

#include "../engine/core/TestSupport.h"
#include "../support/BattleBuilder.h"
#include "../support/ShippedUnits.h"
#include "engine/core/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/input/GlobalInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/CameraRig.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cannon/CannonScript.h"
#include "game/cannon/GateMultiplier.h"
#include "game/cannon/PlayerController.h"
#include "game/castles/CastleScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CoinAnimation.h"
#include "game/presentation/ParticleManager.h"
#include "game/ui/UiManager.h"
#include "game/units/AiAgent.h"
#include "game/units/EnemyManager.h"

namespace fortfall::test {

enum Layer { Default = 0, AgentLayer = 1, EnemyLayer = 2, GateLayer = 3, FortLayer = 4, CastleLayer = 5, CannonLayer = 6 };

class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(&prefs);
        ff::InstallHaptics(nullptr);
        ff::Haptics().SetEnabled(true);  // the switch carries over from the last test
        AudioManager::PlayCounts().clear();
        RunStats::Reset();
        ff::GlobalInput() = ff::InputState();
        // Read fresh for every test: a test may change a template, and the next one must not see it.
        units = std::make_unique<ShippedUnits>();
        ASSERT_TRUE(units->ok()) << units->error();
        auto s = std::make_unique<ff::Scene>("Battle", BuildIndex());
        scene = s.get();
        // The battle scenes' layers, which of them meet, and their crowd.
        scene->settings = units->settings();
        const std::pair<const char*, int> layers[] = {{"Default", Default}, {"Agent", AgentLayer},
                                                      {"Enemy", EnemyLayer}, {"Gate", GateLayer},
                                                      {"Fort", FortLayer},   {"Castle", CastleLayer},
                                                      {"Cannon", CannonLayer}};
        for (auto [name, index] : layers) ASSERT_EQ(scene->settings.Get<ff::PhysicsSettings>().LayerIndex(name), index) << name;
        ASSERT_NO_FATAL_FAILURE(Build());
        Prepare();
        ff::Engine::Get().SetActiveScene(std::move(s));
    }
    // The scene's build index: 1 is the battle scene of biome 0, 0 the home scene.
    virtual int BuildIndex() const { return 1; }
    // Runs after the scene is built and before it wakes: for stored values read on creation.
    virtual void Prepare() {}
    void TearDown() override {
        ff::Engine::Get().Shutdown();
        units.reset();  // after the battle, whose copies may still name it
        ff::Prefs::Install(nullptr);
    }

    // One frame. Pointer and key events given between two frames land in the next one, as in the app
    // (its frame starts by clearing last frame's edges, then feeds the new events).
    void Frame() {
        ff::Engine::Get().Tick(1.0 / 60.0);
        ff::GlobalInput().BeginFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Hold() {
        if (!ff::GlobalInput().PointerHeld()) ff::GlobalInput().PointerPressed(540, 400);
    }
    void Release() { ff::GlobalInput().PointerReleased(540, 400); }

    ff::GameObject* Make(const char* name, ff::Transform* parent = nullptr) { return scene->CreateGameObject(name, parent); }
    ff::GameObject* Template(const char* name, ff::Transform* parent = nullptr) { return scene->CreateTemplateObject(name, parent); }

    void Build() {
        BattleBuilder build(*scene, *units);
        managers = Make("Managers");
        gameManager = managers->AddComponent<GameManager>();
        ff::GameObject* ground = Make("Ground");
        ground->transform().SetPosition(ff::Vec3(0, -0.5f, 40));
        ground->AddComponent<ff::NavSurface>()->size = ff::Vec3(14, 1, 100);

        level = Make("Level0");
        ff::GameObject* agents = Make("Agents");
        ff::GameObject* enemies = Make("Enemies");
        forts[0] = build.Fort("Fort0", ff::Vec3(-3, 0, 30), &level->transform());
        forts[1] = build.Fort("Fort1", ff::Vec3(3, 0, 30), &level->transform());
        forts[2] = build.Fort("Fort2", ff::Vec3(-3, 0, 70), &level->transform());
        forts[3] = build.Fort("Fort3", ff::Vec3(3, 0, 70), &level->transform());
        ff::GameObject* next = Make("CannonPos1", &level->transform());
        next->transform().SetPosition(ff::Vec3(0, 0, 45));
        obstacles = Make("Obstacles0", &level->transform());

        stages = build.Stages(*managers, *level, *agents, *enemies);
        LevelInfo li;
        for (int s = 0; s < 2; ++s) {
            StageInfo st;
            st.spawnFort = {&forts[2 * s]->transform(), &forts[2 * s + 1]->transform()};
            st.fortPower = {3, 3};
            st.isCleared = {false, false};
            st.enemyAmount = {1, 1};
            st.cannonPos = &next->transform();
            st.stageObstacles = obstacles;
            st.isLast = s == 1;
            li.stageInfo.push_back(std::move(st));
        }
        stages->levelInfo.push_back(std::move(li));

        // The cannon model with a wide defence line behind its spawn point.
        cannonScript = build.CannonModel([&](ff::GameObject& cannon) {
            ff::GameObject* line = Make("Line", &cannon.transform());
            line->SetTag("Cannon");
            line->SetLayer(CannonLayer);
            auto* lineBox = line->AddComponent<ff::BoxCollider>();
            lineBox->size = ff::Vec3(20, 2, 1);
            lineBox->isTrigger = true;
        });
        fireParticles = cannonScript->fireParticles.Get();

        mobTemplate = units->mob;
        giantTemplate = units->champion;
        enemyTemplate = units->enemy;

        player = build.Player(*managers, *cannonScript);
        player->orgFireDelay = 0.2f;
        player->horizontolMoveSpeed = 8.0f;
        enemyManager = build.Spawner(*managers);

        ui = build.Screens(*managers);
        for (int i = 0; i < 4; ++i) {
            ui->countdowns.emplace_back(Make("Countdown"));
            ui->countdowns.back()->SetActive(false);
        }

        audio = build.Sounds(*managers);
        ASSERT_NE(audio, nullptr) << units->file() << ": no sound manager on " << ShippedUnits::kManagers;

        particles = managers->AddComponent<ParticleManager>();
        particles->confetti = Make("Confetti");
        particles->confetti->SetActive(false);
        particles->bigBlueExplosive = Template("Burst");
        particles->smokeDust = Template("Dust");

        cameras = managers->AddComponent<CameraManager>();
        for (int i = 0; i < 2; ++i) {
            ff::GameObject* cam = Make(i == 0 ? "StageCam0" : "StageCam1");
            cam->AddComponent<ff::VirtualCamera>();
            cam->AddComponent<CameraShake>();
            cam->SetActive(i == 0);
            cameras->allCameras.emplace_back(cam);
        }
        winCam = Make("WinCam");
        winCam->AddComponent<ff::VirtualCamera>();
        winCam->AddComponent<CameraShake>();
        winCam->SetActive(false);
        cameras->winCam = winCam;

        coinAnimation = build.Flights(*managers, *Make("Canvas"));

        BuildCastle();
    }

    // The level castle at the far end: two parts tagged "Castle", each with its smoke, fire and
    // explosion effects, and the point agents walk to.
    void BuildCastle() {
        castleObject = Make("LevelCastle");
        castleObject->transform().SetPosition(ff::Vec3(0, 0, 88));
        castle = castleObject->AddComponent<CastleScript>();
        auto* shake = castleObject->AddComponent<ff::TweenComponent>();
        shake->id = "Shake";
        shake->type = ff::TweenType::ShakePosition;
        shake->duration = 0.2f;
        shake->autoPlay = false;
        for (int p = 0; p < 2; ++p) {
            ff::GameObject* part = Make(p == 0 ? "CastlePart0" : "CastlePart1", &castleObject->transform());
            part->SetTag("Castle");
            part->SetLayer(CastleLayer);
            part->transform().SetLocalPosition(ff::Vec3(p == 0 ? -3.0f : 3.0f, 0, 0));
            part->AddComponent<ff::BoxCollider>()->size = ff::Vec3(2, 3, 2);
            castle->allParts.emplace_back(part);
            for (auto* list : {&castle->smokeParticles, &castle->fireParticles, &castle->explodeParticles}) {
                ff::GameObject* effect = Make("Effect", &part->transform());
                effect->SetActive(false);
                list->emplace_back(effect);
            }
        }
        castle->damage = {200, 200};
        ff::GameObject* dest = Make("CastleDest");
        dest->transform().SetPosition(ff::Vec3(0, 0, 84));
        castle->navDestination = dest;
        stages->levelCastle = castle;
        player->castle = &castleObject->transform();
    }

    ff::GameObject* SpawnAgent(ff::GameObject* templ, ff::Vec3 at) {
        ff::GameObject* a = scene->Instantiate(*templ, at, ff::QuatIdentity());
        player->totalAgents.emplace_back(a);
        return a;
    }
    ff::GameObject* SpawnEnemy(ff::Vec3 at) {
        ff::GameObject* e = scene->Instantiate(*enemyTemplate, at, ff::QuatIdentity());
        if (StageInfo* s = stages->CurrentStage()) s->enemies.emplace_back(e);
        return e;
    }
    // A mob (or the given template) placed at `at`, listed like a fired agent, heading for fort `fort`.
    AiAgent* AgentAt(ff::Vec3 at, int fort = -1, ff::GameObject* templ = nullptr) {
        ff::GameObject* a = SpawnAgent(templ ? templ : mobTemplate, at);
        auto* agent = a->GetComponent<AiAgent>();
        agent->myEnemyFort = fort;
        return agent;
    }
    // A point just in front of fort k (touching its box).
    ff::Vec3 AtFort(int k) const { return forts[k]->transform().position() + ff::Vec3(0, 0, -1.1f); }
    // A point touching castle part p.
    ff::Vec3 AtCastlePart(int p) const { return castle->allParts[static_cast<size_t>(p)]->transform().position() + ff::Vec3(0, 0, -1.1f); }
    // Frames run until `done` holds, at most `limit`; the number run, or -1 when it never held.
    template <class F>
    int FramesUntil(F done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (done()) return i;
        }
        return -1;
    }
    int RootsNamed(const char* name) const {
        int n = 0;
        for (ff::GameObject* r : scene->roots()) n += r->name == name ? 1 : 0;
        return n;
    }
    int Haptic(ff::HapticPattern p) const { return ff::HapticsRecord() ? ff::HapticsRecord()->Count(p) : -1; }
    ff::AudioSource* SoundSource(const char* name) const {
        for (ff::Transform* c : managers->transform().children()) {
            if (c->gameObject().name == name) return c->gameObject().GetComponent<ff::AudioSource>();
        }
        return nullptr;
    }
    int AliveAgents() const {
        int n = 0;
        for (auto& a : player->totalAgents) n += a ? 1 : 0;
        return n;
    }

    ff::MemoryPreferenceStore prefs;
    std::unique_ptr<ShippedUnits> units;
    ff::Scene* scene = nullptr;
    ff::GameObject* managers = nullptr;
    ff::GameObject* level = nullptr;
    ff::GameObject* obstacles = nullptr;
    ff::GameObject* forts[4] = {};
    ff::GameObject* mobTemplate = nullptr;
    ff::GameObject* giantTemplate = nullptr;
    ff::GameObject* enemyTemplate = nullptr;
    ff::GameObject* fireParticles = nullptr;
    GameManager* gameManager = nullptr;
    StageManager* stages = nullptr;
    PlayerController* player = nullptr;
    CannonScript* cannonScript = nullptr;
    EnemyManager* enemyManager = nullptr;
    UiManager* ui = nullptr;
    AudioManager* audio = nullptr;
    ParticleManager* particles = nullptr;
    CameraManager* cameras = nullptr;
    ff::GameObject* winCam = nullptr;
    CoinAnimation* coinAnimation = nullptr;
    ff::GameObject* castleObject = nullptr;
    CastleScript* castle = nullptr;
};

}  // namespace fortfall::test
