// A battle for the benchmarks: a 12 m x 80 m field (the battle scenes' width), four forts at the far end that
// never fall, the managers the battle code talks to (built with the game tests' pieces,
// tests/support/BattleBuilder.h), the units and sound table of the shipped battle scene (its mob, champion
// and enemy templates, read with its layers, contact and crowd settings, materials and models by
// tests/support/ShippedUnits.h, as the game tests' battle is), and a keeper that holds the number of live
// units. Mobs leave the cannon end (the cannon's short slide, then the path agent) and march on the nearest
// fort; enemies leave the forts and march down the field; where they meet they fight through contacts and
// routines and are removed, as in play. Enemies that reach the near end are taken off by a trigger there
// instead of failing the level. Runs at a fixed 1/60 s frame.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "../tests/support/BattleBuilder.h"
#include "../tests/support/ShippedUnits.h"
#include "FramePhases.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/input/GlobalInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Runtime.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/cannon/CannonScript.h"
#include "game/cannon/PlayerController.h"
#include "game/flow/GameManager.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CoinAnimation.h"
#include "game/presentation/ParticleManager.h"
#include "game/ui/UiManager.h"
#include "game/units/AiAgent.h"
#include "game/units/EnemyManager.h"

namespace fortfall::bench {

constexpr float kFieldHalfWidth = 6.0f;
constexpr float kFieldLength = 80.0f;
constexpr float kFortZ = 70.0f;
constexpr double kFrameSeconds = 1.0 / 60.0;

struct BattleOptions {
    int units = 1000;     // live mobs plus enemies the keeper holds
    bool meshes = false;  // show forts and the ground, and add a camera (units show as authored)
    unsigned seed = 1;
    // The battle scene whose units and settings are used.
    std::string unitScene = test::ShippedUnits::DefaultScene();
};

// Takes an enemy off the field where the cannon would stand.
class FieldEnd : public ff::Component {
    FF_COMPONENT(FieldEnd)
public:
    void OnTriggerEnter(ff::Collider& other) override {
        ff::GameObject& go = other.gameObject();
        if (!go.CompareTag("Enemy")) return;
        if (EnemyManager::instance) EnemyManager::instance->RemoveAgent(&go);
    }
};

// Holds the number of live mobs and enemies: what a long battle with gates and waves looks like, held steady
// so that a frame's cost can be measured for a given crowd.
class CrowdKeeper : public ff::Component {
    FF_COMPONENT(CrowdKeeper)
public:
    int mobs = 500;
    int enemies = 500;
    int perFrame = 10;
    ff::Ref<ff::GameObject> mobTemplate;
    ff::Ref<ff::GameObject> enemyTemplate;
    ff::Ref<ff::GameObject> forts[4];
    long long spawned = 0;

    void Update() override {
        PlayerController* pc = PlayerController::instance;
        StageManager* stages = StageManager::instance;
        StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
        if (!pc || !stage) return;
        for (int n = 0; n < perFrame && static_cast<int>(pc->totalAgents.size()) < mobs; ++n)
            SpawnMob(*pc, *stages, false);
        for (int n = 0; n < perFrame && static_cast<int>(stage->enemies.size()) < enemies; ++n)
            SpawnEnemy(*stages, *stage, kFortZ - 2.0f);
    }

    // The cannon's shot: the mob slides out of the barrel for 0.2 s, then its path agent takes over.
    void SpawnMob(PlayerController& pc, StageManager& stages, bool placed, float z = 1.0f) {
        std::uniform_real_distribution<float> x(-5.0f, 5.0f), jitter(0.0f, 2.0f);
        ff::GameObject* copy =
            ff::Instantiate(*mobTemplate, ff::Vec3(x(_rng), 0.0f, z + jitter(_rng)), ff::QuatIdentity());
        if (!copy) return;
        if (auto* agent = copy->GetComponent<AiAgent>()) pc.CheckFortDistance(*agent);
        if (stages.agents) copy->transform().SetParent(stages.agents.Get(), true);
        ff::Ref<ff::GameObject> ref(copy);
        if (placed) {
            if (auto* nav = copy->GetComponent<ff::NavAgent>()) nav->SetEnabled(true);
        } else {
            float zTo = copy->transform().position().z + 3.0f;
            ff::Tweens::MoveZ(copy->transform(), zTo, 0.2f).OnComplete([ref] {
                if (ref) {
                    if (auto* nav = ref->GetComponent<ff::NavAgent>()) nav->SetEnabled(true);
                }
            });
        }
        pc.totalAgents.emplace_back(copy);
        ++RunStats::agentsFired;
        RunStats::NoteAlive(static_cast<int>(pc.totalAgents.size()));
        ++spawned;
    }

    // A wave member leaving its fort, as the enemy spawner places them.
    void SpawnEnemy(StageManager& stages, StageInfo& stage, float z) {
        std::uniform_int_distribution<int> which(0, 3);
        std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
        ff::GameObject* fort = forts[which(_rng)].Get();
        if (!fort) return;
        ff::Vec3 at = fort->transform().position();
        at.z = z;
        at.x += jitter(_rng);
        ff::GameObject* enemy = ff::Instantiate(*enemyTemplate, at, enemyTemplate->transform().rotation());
        if (!enemy) return;
        if (stages.enemyAgents) enemy->transform().SetParent(stages.enemyAgents.Get(), true);
        stage.enemies.emplace_back(enemy);
        ++spawned;
    }

    void Seed(unsigned seed) { _rng.seed(seed); }

private:
    std::mt19937 _rng{1};
};

class Battle {
public:
    explicit Battle(BattleOptions options) : _options(options) {
        ff::Engine::Get().Shutdown();
        // Read after the engine is reset, so nothing of an earlier battle is left to name its templates.
        _units = std::make_unique<test::ShippedUnits>(options.unitScene);
        ff::Prefs::Install(&_prefs);
        ff::InstallHaptics(nullptr);
        AudioManager::PlayCounts().clear();
        RunStats::Reset();
        ff::GlobalInput() = ff::InputState();
        if (!_units->ok()) return;
        auto s = std::make_unique<ff::Scene>("BattleBench", 1);
        scene = s.get();
        // The battle scenes' layers, contacts, crowd, materials and models, as shipped: a crowd sized up for
        // the benchmark would cost the crowd more than the game pays and flatter the frame beside it.
        scene->settings = _units->settings();
        if (options.meshes) {
            // Materials of the pieces built here, unless the scene file has its own of that name.
            auto& m = scene->settings.Get<ff::RenderSettings>().materials;
            m.emplace("Ground", ff::MaterialDesc{ff::Color{0.45f, 0.7f, 0.35f, 1}});
            m.emplace("Fort", ff::MaterialDesc{ff::Color{0.8f, 0.3f, 0.25f, 1}});
        }
        Build();
        ff::Engine::Get().SetActiveScene(std::move(s));
        gameManager->gameState = GameState::PLAYING;
    }
    ~Battle() {
        ff::Engine::Get().Shutdown();
        _units.reset();
        ff::Prefs::Install(nullptr);
    }
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    void Frame() {
        ff::Engine::Get().Tick(kFrameSeconds);
        ff::GlobalInput().BeginFrame();
    }

    // The crowd at full strength at once, mobs on the near half and enemies on the far half of the field.
    void Populate() {
        Frame();  // managers start
        std::uniform_real_distribution<float> nearHalf(2.0f, 30.0f), farHalf(40.0f, kFortZ - 2.0f);
        StageInfo* stage = stages->CurrentStage();
        for (int i = 0; i < keeper->mobs; ++i) keeper->SpawnMob(*player, *stages, true, nearHalf(_rng));
        for (int i = 0; i < keeper->enemies; ++i) keeper->SpawnEnemy(*stages, *stage, farHalf(_rng));
    }

    // False when the shipped units could not be read: there is no battle, and error() says why.
    bool ok() const { return scene != nullptr; }
    const std::string& error() const { return _units->error(); }
    // The scene file the units came from (never awake: only copied from).
    ff::Scene* UnitScene() const { return _units->scene(); }
    const std::string& UnitsFrom() const { return _units->file(); }

    int LiveMobs() const { return static_cast<int>(player->totalAgents.size()); }
    int LiveEnemies() const {
        StageInfo* stage = stages->CurrentStage();
        return stage ? static_cast<int>(stage->enemies.size()) : 0;
    }
    // Path agents the crowd has no room for: they stand where they are, off the mesh.
    static int AgentsOffMesh() {
        ff::NavWorld& world = ff::NavSystem::Get().world();
        return world.AgentCount() - world.PlacedAgentCount();
    }

    ff::Scene* scene = nullptr;
    GameManager* gameManager = nullptr;
    StageManager* stages = nullptr;
    PlayerController* player = nullptr;
    CrowdKeeper* keeper = nullptr;
    ff::GameObject* forts[4] = {};

private:
    ff::GameObject* Make(const char* name, ff::Transform* parent = nullptr) {
        return scene->CreateGameObject(name, parent);
    }

    void Show(ff::GameObject* go, const char* mesh, const char* material, ff::Vec3 scale = ff::Vec3(1.0f)) {
        if (!_options.meshes) return;
        auto* r = go->AddComponent<ff::MeshRenderer>();
        r->mesh = mesh;
        r->material = material;
        r->castShadow = true;
        go->transform().SetLocalScale(scale);
    }

    void Build() {
        test::BattleBuilder build(*scene, *_units);
        ff::GameObject* managers = Make("Managers");
        gameManager = managers->AddComponent<GameManager>();
        ff::GameObject* ground = Make("Ground");
        ground->transform().SetPosition(ff::Vec3(0, -0.5f, kFieldLength * 0.5f - 2.0f));
        ground->AddComponent<ff::NavSurface>()->size = ff::Vec3(2.0f * kFieldHalfWidth, 1, kFieldLength);
        Show(Make("Turf", &ground->transform()), "box", "Ground",
             ff::Vec3(2.0f * kFieldHalfWidth, 1, kFieldLength));

        ff::GameObject* level = Make("Level0");
        ff::GameObject* agents = Make("Agents");
        ff::GameObject* enemies = Make("Enemies");
        const float fortX[4] = {-4.5f, -1.5f, 1.5f, 4.5f};
        const char* fortNames[4] = {"Fort0", "Fort1", "Fort2", "Fort3"};
        for (int k = 0; k < 4; ++k) {
            forts[k] = build.Fort(fortNames[k], ff::Vec3(fortX[k], 0, kFortZ), &level->transform());
            Show(Make("Tower", &forts[k]->transform()), "cylinder", "Fort", ff::Vec3(2, 3, 2));
        }
        ff::GameObject* next = Make("CannonPos1", &level->transform());
        next->transform().SetPosition(ff::Vec3(0, 0, 45));

        stages = build.Stages(*managers, *level, *agents, *enemies);
        LevelInfo li;
        StageInfo st;
        for (auto* f : forts) st.spawnFort.emplace_back(&f->transform());
        // Forts that never fall: the battle goes on for as long as it is measured.
        st.fortPower = {1 << 30, 1 << 30, 1 << 30, 1 << 30};
        st.isCleared = {false, false, false, false};
        st.enemyAmount = {0, 0, 0, 0};
        st.cannonPos = &next->transform();
        st.stageObstacles = Make("Obstacles0", &level->transform());
        st.isLast = true;
        li.stageInfo.push_back(std::move(st));
        stages->levelInfo.push_back(std::move(li));

        CannonScript* cannonScript = build.CannonModel();

        ff::GameObject* end = Make("FieldEnd");
        end->SetLayer(build.Layer("Cannon"));
        end->transform().SetPosition(ff::Vec3(0, 0, -1.0f));
        auto* endBox = end->AddComponent<ff::BoxCollider>();
        endBox->size = ff::Vec3(2.0f * kFieldHalfWidth + 2.0f, 2, 2);
        endBox->isTrigger = true;
        end->AddComponent<FieldEnd>();

        player = build.Player(*managers, *cannonScript);
        build.Spawner(*managers);

        // The screen the battle code writes to: counters, the coin and diamond icons that fly to them.
        ff::GameObject* canvas = Make("Canvas");
        canvas->AddComponent<ff::Canvas>();
        UiManager* ui = build.Screens(*managers, canvas);
        ui->coinPivot->transform().SetPosition(ff::Vec3(900, 1800, 0));
        for (const char* name : {"CoinText", "DiamondText"}) {
            auto* text = Make(name, &canvas->transform())->AddComponent<ff::Text>();
            (name[0] == 'C' ? ui->coinText : ui->diamondText).emplace_back(text);
        }
        build.Flights(*managers, *canvas);
        build.Sounds(*managers);
        managers->AddComponent<ParticleManager>();
        managers->AddComponent<CameraManager>();

        if (_options.meshes) {
            ff::GameObject* cam = Make("MainCamera");
            cam->SetTag("MainCamera");
            cam->AddComponent<ff::Camera>();
            cam->transform().SetPosition(ff::Vec3(0, 30, -14));
            cam->transform().SetEulerAngles(ff::Vec3(45, 0, 0));
        }

        keeper = managers->AddComponent<CrowdKeeper>();
        keeper->mobs = _options.units / 2;
        keeper->enemies = _options.units - _options.units / 2;
        keeper->perFrame = std::max(2, _options.units / 100);
        keeper->mobTemplate = _units->mob;
        keeper->enemyTemplate = _units->enemy;
        for (int k = 0; k < 4; ++k) keeper->forts[k] = forts[k];
        keeper->Seed(_options.seed);
        _rng.seed(_options.seed + 1);
    }

    BattleOptions _options;
    std::unique_ptr<test::ShippedUnits> _units;
    ff::MemoryPreferenceStore _prefs;
    std::mt19937 _rng{1};
};

}  // namespace fortfall::bench
