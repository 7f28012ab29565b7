/*
 * Sets a scene up on start and, in test mode, swaps the visible level layout for the one stored
 * under TestLevel. The layouts belong to StageManager, so that step is skipped in a scene without
 * one.
 */
#include "game/flow/GameManager.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/StageManager.h"
#include "game/services/Adverts.h"

namespace fortfall {

void GameManager::Awake() {
    instance = this;
    ff::Engine::Get().app().targetFrameRate = 60;
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::Start() {
    // Must be read before SetScene below, which picks the layout from it.
    testLevel = ff::Prefs::GetInt(SaveKeys::TestLevel, 0);
    ff::Engine::Get().app().neverSleep = true;
    ff::Time::SetTimeScale(1.0f);
    if (ff::SceneManager::ActiveBuildIndex() != kHomeScene) gameState = GameState::PLAYING;
    Invoke("DelayInAdLoading", 4.0f);
    SetScene();
}

void GameManager::SetScene() {
    // StageManager::StartLevel returns early in test mode, which leaves the choice of layout to
    // this method.
    if (!testMode) return;
    int buildIndex = ff::SceneManager::ActiveBuildIndex();
    if (buildIndex == kHomeScene) return;
    StageManager* stages = StageManager::instance;
    if (!stages) return;
    for (auto& level : stages->allLevels) {
        if (level) level->SetActive(false);
    }
    int layout = stages->ValidLayoutIndex(testLevel, "TestLevel");
    if (layout >= 0) stages->allLevels[static_cast<size_t>(layout)]->SetActive(true);
    // Battle scenes start at build index 1, so scene 2 gives biome 1.
    stages->currentBiome = buildIndex - 1;
}

void GameManager::DelayInAdLoading() {
    Adverts* ads = Adverts::instance;
    if (ads && ff::SceneManager::ActiveBuildIndex() >= 1) {
        ads->InitializeAdNetworks();
        ads->ShowBanner();
    } else if (ads) {
        ads->HideBanner();
    }
}

}  // namespace fortfall
