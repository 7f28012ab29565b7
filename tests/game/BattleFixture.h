// A small battle built in code: one level of two stages with two forts each, a cannon model, mob,
// champion and enemy templates, the managers the battle code talks to, and a fixed 1/60 s frame.
#pragma once

#include <gtest/gtest.h>

#include "../engine/core/TestSupport.h"
#include "engine/core/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/GlobalInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/HapticsGlobal.h"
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
        AudioManager::PlayCounts().clear();
        RunStats::Reset();
        ff::GlobalInput() = ff::InputState();
        auto s = std::make_unique<ff::Scene>("Battle", 1);
        scene = s.get();
        scene->settings.layers = {"Default", "Agent", "Enemy", "Gate", "Fort", "Castle", "Cannon"};
        for (int a = 0; a < 7; ++a) {
            for (int b = a; b < 7; ++b) {
                bool keep = (a == AgentLayer && (b == EnemyLayer || b == GateLayer || b == FortLayer || b == CastleLayer)) ||
                            (a == EnemyLayer && b == CannonLayer);
                if (!keep) scene->settings.ignoredLayerPairs.emplace_back(a, b);
            }
        }
        Build();
        ff::Engine::Get().SetActiveScene(std::move(s));
    }
    void TearDown() override {
        ff::Engine::Get().Shutdown();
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

    ff::GameObject* MakeFort(const char* name, ff::Vec3 at) {
        ff::GameObject* fort = Make(name, &level->transform());
        fort->SetTag("SpawnFort");
        fort->SetLayer(FortLayer);
        fort->transform().SetPosition(at);
        fort->AddComponent<ff::BoxCollider>()->size = ff::Vec3(2, 3, 2);
        Make("Label", &fort->transform())->AddComponent<ff::Text>();
        auto* shake = fort->AddComponent<ff::TweenComponent>();
        shake->id = "Shake";
        shake->type = ff::TweenType::ShakePosition;
        shake->duration = 0.2f;
        shake->autoPlay = false;
        return fort;
    }

    ff::GameObject* MakeAgentTemplate(const char* name, AgentType type) {
        ff::GameObject* t = Template(name);
        t->SetLayer(AgentLayer);
        auto* agent = t->AddComponent<AiAgent>();
        agent->agentType = type;
        agent->moveSpeed = 5.0f;
        t->AddComponent<ff::NavAgent>()->radius = 0.2f;
        t->AddComponent<ff::SphereCollider>()->radius = 0.3f;
        t->AddComponent<ff::Rigidbody>();
        agent->body = Template("Body", &t->transform());
        agent->burstPos = Template("BurstPos", &t->transform());
        int sizes[] = {2, 3, 4, 6, 10};
        for (int k = 0; k < 5; ++k) {
            ff::GameObject* f = Template("Formation", &t->transform());
            for (int i = 0; i < sizes[k]; ++i) {
                ff::GameObject* p = Template("P", &f->transform());
                p->transform().SetLocalPosition(ff::Vec3(0.5f * static_cast<float>(i % 4) - 0.75f, 0, 0.5f * static_cast<float>(i / 4)));
            }
            agent->spawnPositions.emplace_back(f);
        }
        return t;
    }

    void Build() {
        managers = Make("Managers");
        gameManager = managers->AddComponent<GameManager>();
        ff::GameObject* ground = Make("Ground");
        ground->transform().SetPosition(ff::Vec3(0, -0.5f, 40));
        ground->AddComponent<ff::NavSurface>()->size = ff::Vec3(14, 1, 100);

        level = Make("Level0");
        ff::GameObject* agents = Make("Agents");
        ff::GameObject* enemies = Make("Enemies");
        forts[0] = MakeFort("Fort0", ff::Vec3(-3, 0, 30));
        forts[1] = MakeFort("Fort1", ff::Vec3(3, 0, 30));
        forts[2] = MakeFort("Fort2", ff::Vec3(-3, 0, 70));
        forts[3] = MakeFort("Fort3", ff::Vec3(3, 0, 70));
        ff::GameObject* next = Make("CannonPos1", &level->transform());
        next->transform().SetPosition(ff::Vec3(0, 0, 45));
        obstacles = Make("Obstacles0", &level->transform());

        stages = managers->AddComponent<StageManager>();
        stages->agents = &agents->transform();
        stages->enemyAgents = &enemies->transform();
        stages->allLevels.emplace_back(level);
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

        // The cannon model with its spawn point and a wide defence line.
        ff::GameObject* cannon = Make("Cannon");
        cannon->SetActive(false);
        cannonScript = cannon->AddComponent<CannonScript>();
        ff::GameObject* spawn = Make("SpawnPoint", &cannon->transform());
        spawn->transform().SetLocalPosition(ff::Vec3(0, 0, 1));
        cannonScript->spawnPoint = &spawn->transform();
        ff::GameObject* line = Make("Line", &cannon->transform());
        line->SetTag("Cannon");
        line->SetLayer(CannonLayer);
        auto* lineBox = line->AddComponent<ff::BoxCollider>();
        lineBox->size = ff::Vec3(20, 2, 1);
        lineBox->isTrigger = true;
        ff::GameObject* prompt = Make("ReleasePrompt", &cannon->transform());
        prompt->SetActive(false);
        cannonScript->releasePrompt = prompt;
        fireParticles = Make("Muzzle", &cannon->transform());
        fireParticles->SetActive(false);
        cannonScript->fireParticles = fireParticles;

        mobTemplate = MakeAgentTemplate("Mob", AgentType::NORMAL);
        giantTemplate = MakeAgentTemplate("Giant", AgentType::GIANT);
        enemyTemplate = Template("Enemy");
        enemyTemplate->SetTag("Enemy");
        enemyTemplate->SetLayer(EnemyLayer);
        enemyTemplate->AddComponent<EnemyAgent>()->moveSpeed = 2.0f;
        enemyTemplate->AddComponent<ff::NavAgent>()->radius = 0.2f;
        enemyTemplate->AddComponent<ff::SphereCollider>()->radius = 0.3f;

        player = managers->AddComponent<PlayerController>();
        player->cannons.emplace_back(cannonScript);
        player->mobs.emplace_back(mobTemplate);
        player->champions.emplace_back(giantTemplate);
        player->agentTemplate = mobTemplate;
        player->orgFireDelay = 0.2f;
        player->horizontolMoveSpeed = 8.0f;

        enemyManager = managers->AddComponent<EnemyManager>();
        enemyManager->enemyTemplate = enemyTemplate;

        ui = managers->AddComponent<UiManager>();
        ff::GameObject* pivot = Make("Pivot");
        ui->coinPivot = pivot;
        ui->diamondPivot = pivot;
        ui->winPanel = Make("WinPanel");
        ui->winPanel->SetActive(false);
        ui->failPanel = Make("FailPanel");
        ui->failPanel->SetActive(false);
        for (int i = 0; i < 4; ++i) {
            ui->countdowns.emplace_back(Make("Countdown"));
            ui->countdowns.back()->SetActive(false);
        }

        audio = managers->AddComponent<AudioManager>();
        for (const char* n : {"Background", "CannonFire", "CannonGiantFire", "FortCapture", "CoinReward", "CoinCollectImpact",
                              "DestroyCastle", "CastleBlast", "Countdown", "Win", "Lose", "Attack", "CoinCounter"}) {
            Sound s;
            s.name = n;
            s.clip = n;
            audio->sounds.push_back(s);
        }
        auto source = [&](const char* clip) {
            auto* src = Make(clip, &managers->transform())->AddComponent<ff::AudioSource>();
            src->clip = clip;
            return ff::Ref<ff::AudioSource>(src);
        };
        audio->diamondClip = source("Diamond");
        audio->burstSound = source("FightBurst");
        audio->coinCollect = source("CoinCollect");

        managers->AddComponent<ParticleManager>();
        managers->AddComponent<CameraManager>();
        managers->AddComponent<CoinAnimation>();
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
    int AliveAgents() const {
        int n = 0;
        for (auto& a : player->totalAgents) n += a ? 1 : 0;
        return n;
    }

    ff::MemoryPreferenceStore prefs;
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
};

}  // namespace fortfall::test
