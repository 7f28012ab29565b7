// The unit templates the game ships, for the battles of the tests and the benchmarks: the battle scene of
// the first biome read with the engine's own scene loader and never woken, so its templates (and the
// settings the scene file gives: layers, which of them meet, the crowd, materials and models) are exactly
// what a played battle copies its units from. Templates are found by name; what they hold inside is the
// scene generator's business (tools/scenes/templates.py), so nothing here reaches into their children.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Runtime.h"
#include "game/GameComponents.h"
#include "game/presentation/AudioManager.h"

#ifndef FORTFALL_ASSET_DIR
#define FORTFALL_ASSET_DIR "assets"
#endif

namespace fortfall::test {

class ShippedUnits {
public:
    // The battle scene of biome 0 and the templates its player and enemy spawner name first.
    static std::string DefaultScene() { return std::string(FORTFALL_ASSET_DIR) + "/scenes/battle0.json"; }
    static constexpr const char* kMob = "MobBlue";
    static constexpr const char* kChampion = "ChampionBlue";
    static constexpr const char* kEnemy = "Enemy0";
    static constexpr const char* kManagers = "BattleManagers";

    // Loads the file; on failure ok() is false and error() says why, in the loader's words.
    explicit ShippedUnits(const std::string& sceneFile = DefaultScene()) : _file(sceneFile) {
        ff::RegisterEngineComponents();
        RegisterGameComponents();
        _scene = ff::LoadSceneFile(sceneFile, "ShippedUnits", 1, _error);
        if (!_scene) return;
        mob = Find(kMob);
        champion = Find(kChampion);
        enemy = Find(kEnemy);
    }
    ShippedUnits(const ShippedUnits&) = delete;
    ShippedUnits& operator=(const ShippedUnits&) = delete;

    bool ok() const { return mob && champion && enemy; }
    const std::string& error() const { return _error; }
    const std::string& file() const { return _file; }

    // Any template of the file by name, or null (the error says which name was missing).
    ff::GameObject* Find(std::string_view name) {
        ff::GameObject* t = _scene ? _scene->FindTemplate(name) : nullptr;
        if (!t && _scene && _error.empty()) _error = _file + ": no template named " + std::string(name);
        return t;
    }
    // The sound manager of the battle's managers (its sound table and direct sources), or null.
    AudioManager* SoundManager() const {
        ff::GameObject* managers = _scene ? _scene->FindTemplate(kManagers) : nullptr;
        return managers ? managers->GetComponent<AudioManager>() : nullptr;
    }
    // The settings the battle scenes play with.
    const ff::SceneSettings& settings() const { return _scene->settings; }
    // The loaded scene itself (its scenery, say), or null when it did not load.
    ff::Scene* scene() const { return _scene.get(); }

    ff::GameObject* mob = nullptr;
    ff::GameObject* champion = nullptr;
    ff::GameObject* enemy = nullptr;

private:
    std::string _file;
    std::string _error;
    std::unique_ptr<ff::Scene> _scene;
};

}  // namespace fortfall::test
