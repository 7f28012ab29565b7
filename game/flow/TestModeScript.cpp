/*
 * Lets a tester choose a scene and level, and fills a grid with copies of a template whose
 * material follows key presses. Start collects the copies' renderers, and Update works on that
 * list.
 */
#include "game/flow/TestModeScript.h"

#include "engine/core/Engine.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/Prefs.h"
#include "game/economy/SaveKeys.h"

namespace fortfall {

void TestModeScript::SelectLevel(int scene) { ff::SceneManager::LoadScene(scene); }

// Writes both keys because GameManager reads TestLevel in test mode, while StageManager reads
// LevelCount outside it.
void TestModeScript::SetLevel(int level) {
    ff::Prefs::SetInt(SaveKeys::TestLevel, level);
    ff::Prefs::SetInt(SaveKeys::LevelCount, level);
}

void TestModeScript::OnApplicationQuit() { ff::Prefs::SetInt(SaveKeys::Loading, 0); }

void SpawnManager::Start() {
    if (!spawnTemplate) return;
    for (int i = 0; i < gridWidth; ++i) {
        for (int j = 0; j < gridHeight; ++j) {
            ff::GameObject* copy = ff::Instantiate(*spawnTemplate, ff::Vec3(static_cast<float>(i), 0.0f, static_cast<float>(j)), ff::QuatIdentity());
            if (!copy) continue;
            agents.emplace_back(copy->GetComponentInChildren<ff::MeshRenderer>(true));
        }
    }
}

void SpawnManager::Update() {
    ff::InputState& input = ff::GlobalInput();
    // A is tested first, so it wins when both keys go down in one frame.
    const std::string* material = input.KeyDown(ff::Key::A) ? &idle : input.KeyDown(ff::Key::S) ? &run : nullptr;
    if (!material) return;
    for (auto& r : agents) {
        if (r) r->material = *material;
    }
}

}  // namespace fortfall
