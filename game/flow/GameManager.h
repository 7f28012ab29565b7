// Owns the game state, applies the scene's start-up settings (frame rate, screen sleep, time scale), starts
// the advert set-up four seconds in, and in test mode picks the level layout a battle scene shows.
#pragma once

#include "engine/core/Component.h"
#include "game/flow/GameState.h"

namespace fortfall {

class GameManager : public ff::Component {
    FF_COMPONENT(GameManager)
public:
    inline static GameManager* instance = nullptr;

    GameState gameState = GameState::IDLE;
    bool testMode = false;
    int testLevel = 0;

    template <class V>
    void Fields(V& v) {
        v("gameState", gameState);
        v("testMode", testMode);
    }
    static void Methods(ff::MethodTable<GameManager>& m) { m("DelayInAdLoading", &GameManager::DelayInAdLoading); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void DelayInAdLoading();
    void SetScene();
};

}  // namespace fortfall
