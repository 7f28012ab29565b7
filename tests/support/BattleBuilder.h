// The pieces of a battle that the game's tests and the benchmarks both build in code: spawn forts, the
// stage manager's wiring, a cannon model, the player, the enemy spawner, the screens the battle writes to,
// the reward flights and the sound manager. Units, layers and the sound table are the shipped battle
// scene's (ShippedUnits.h), so what a test or a benchmark plays is what a player's battle plays. Each
// caller puts the pieces together in its own order and adds what only it needs (a castle, cameras, a
// keeper of the crowd).
#pragma once

#include <algorithm>

#include "../support/ShippedUnits.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldCopy.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cannon/CannonScript.h"
#include "game/cannon/PlayerController.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CoinAnimation.h"
#include "game/ui/UiManager.h"
#include "game/units/EnemyManager.h"

namespace fortfall::test {

class BattleBuilder {
public:
    // The scene must carry the shipped settings (`units.settings()`) for its layers to be the shipped ones.
    BattleBuilder(ff::Scene& scene, const ShippedUnits& units) : _scene(scene), _units(units) {}

    ff::GameObject* Make(const char* name, ff::Transform* parent = nullptr) const {
        return _scene.CreateGameObject(name, parent);
    }
    ff::GameObject* Template(const char* name, ff::Transform* parent = nullptr) const {
        return _scene.CreateTemplateObject(name, parent);
    }
    // The index of a layer of the scene's settings, 0 (Default) for a name it does not have.
    int Layer(const char* name) const {
        return std::max(0, _scene.settings.Get<ff::PhysicsSettings>().LayerIndex(name));
    }

    // A spawn fort as the battle code meets one: tagged "SpawnFort" on the fort layer, a 2 x 3 x 2 box, the
    // label its power is written on and the "Shake" tween a blow plays.
    ff::GameObject* Fort(const char* name, ff::Vec3 at, ff::Transform* parent) const {
        ff::GameObject* fort = Make(name, parent);
        fort->SetTag("SpawnFort");
        fort->SetLayer(Layer("Fort"));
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

    // The stage manager on `managers` with one level and the folders agents and enemies go in; its
    // `levelInfo` is the caller's.
    StageManager* Stages(ff::GameObject& managers, ff::GameObject& level, ff::GameObject& agents,
                         ff::GameObject& enemies) const {
        auto* stages = managers.AddComponent<StageManager>();
        stages->agents = &agents.transform();
        stages->enemyAgents = &enemies.transform();
        stages->allLevels.emplace_back(&level);
        return stages;
    }

    // An inactive cannon model "Cannon" with its spawn point a metre ahead, its release prompt and its
    // muzzle effect; `between` (may be null) makes children that go after the spawn point.
    template <class F>
    CannonScript* CannonModel(F between) const {
        ff::GameObject* cannon = Make("Cannon");
        cannon->SetActive(false);
        auto* script = cannon->AddComponent<CannonScript>();
        ff::GameObject* spawn = Make("SpawnPoint", &cannon->transform());
        spawn->transform().SetLocalPosition(ff::Vec3(0, 0, 1));
        script->spawnPoint = &spawn->transform();
        between(*cannon);
        ff::GameObject* prompt = Make("ReleasePrompt", &cannon->transform());
        prompt->SetActive(false);
        script->releasePrompt = prompt;
        ff::GameObject* muzzle = Make("Muzzle", &cannon->transform());
        muzzle->SetActive(false);
        script->fireParticles = muzzle;
        return script;
    }
    CannonScript* CannonModel() const {
        return CannonModel([](ff::GameObject&) {});
    }

    // The player on `managers`: one cannon, the shipped mob and champion.
    PlayerController* Player(ff::GameObject& managers, CannonScript& cannon) const {
        auto* player = managers.AddComponent<PlayerController>();
        player->cannons.emplace_back(&cannon);
        player->mobs.emplace_back(_units.mob);
        player->champions.emplace_back(_units.champion);
        player->agentTemplate = _units.mob;
        return player;
    }

    // The enemy spawner on `managers`, sending the shipped enemy.
    EnemyManager* Spawner(ff::GameObject& managers) const {
        auto* spawner = managers.AddComponent<EnemyManager>();
        spawner->enemyTemplate = _units.enemy;
        return spawner;
    }

    // The screen manager on `managers` with the pivot rewards fly to and the win and fail panels, under
    // `canvas` (the scene root when null).
    UiManager* Screens(ff::GameObject& managers, ff::GameObject* canvas = nullptr) const {
        ff::Transform* under = canvas ? &canvas->transform() : nullptr;
        auto* ui = managers.AddComponent<UiManager>();
        ff::GameObject* pivot = Make("Pivot", under);
        ui->coinPivot = pivot;
        ui->diamondPivot = pivot;
        ui->winPanel = Make("WinPanel", under);
        ui->winPanel->SetActive(false);
        ui->failPanel = Make("FailPanel", under);
        ui->failPanel->SetActive(false);
        return ui;
    }

    // The reward flights on `managers`: coin and diamond icon templates, flown on `canvas`.
    CoinAnimation* Flights(ff::GameObject& managers, ff::GameObject& canvas) const {
        auto* flights = managers.AddComponent<CoinAnimation>();
        for (bool coin : {true, false}) {
            ff::GameObject* icon = Template(coin ? "CoinIcon" : "DiamondIcon");
            auto* image = icon->AddComponent<ff::Image>();
            image->shape = coin ? ff::UiShape::Coin : ff::UiShape::Diamond;
            (coin ? flights->coinTemplate : flights->diamondTemplate) = icon;
        }
        flights->parentCanvas = &canvas;
        return flights;
    }

    // The sound manager on `managers` as the shipped battle has it: its sound table, and its three direct
    // sources as children of `managers`. Null when the shipped managers have no sound manager.
    AudioManager* Sounds(ff::GameObject& managers) const {
        AudioManager* shipped = _units.SoundManager();
        if (!shipped) return nullptr;
        auto* audio = managers.AddComponent<AudioManager>();
        ff::CopyMap copies;
        for (const ff::Ref<ff::AudioSource>* source :
             {&shipped->diamondClip, &shipped->burstSound, &shipped->coinCollect}) {
            ff::AudioSource* from = source->Get();
            if (!from) continue;
            ff::GameObject* object = Make(from->gameObject().name.c_str(), &managers.transform());
            ff::CopyFields(*from, *object->AddComponent<ff::AudioSource>(), {});
            copies[from->gameObject().GetHandle().index] = object;
        }
        // The table and the references to the sources, which now name the copies.
        ff::CopyFields(*shipped, *audio, copies);
        return audio;
    }

private:
    ff::Scene& _scene;
    const ShippedUnits& _units;
};

}  // namespace fortfall::test
