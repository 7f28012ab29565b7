/*
 * Adds the gameplay component types to the shared ComponentRegistry, the same one
 * RegisterUiComponents fills with the canvas types. Registration goes by type and not by header,
 * so a header that declares two components needs two Register lines. A gameplay component added
 * later needs both its include and its line here before scene files can create it.
 */
#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/cannon/CannonScript.h"
#include "game/cannon/GateMultiplier.h"
#include "game/cannon/MoveToPos.h"
#include "game/cannon/PlayerController.h"
#include "game/cannon/PortalScript.h"
#include "game/castles/CastleScript.h"
#include "game/castles/CastleStorm.h"
#include "game/economy/ShopItemScript.h"
#include "game/economy/ShopManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelDetailScript.h"
#include "game/flow/StageManager.h"
#include "game/flow/TestModeScript.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraShake.h"
#include "game/presentation/CannonWarning.h"
#include "game/presentation/CoinAnimation.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/SelfDestruct.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/AnalyticsStartup.h"
#include "game/services/GDPRConsent.h"
#include "game/services/MyAdsManager.h"
#include "game/ui/UiManager.h"
#include "game/units/AiAgent.h"
#include "game/units/EnemyManager.h"

namespace fortfall {

void RegisterGameComponents() {
    auto& r = ff::ComponentRegistry::Get();
    r.Register<GameManager>();
    r.Register<StageManager>();
    r.Register<LevelDetailScript>();
    r.Register<TestModeScript>();
    // No include above is named after SpawnManager; its declaration arrives through another
    // header, so check for such types before removing an include that looks unused.
    r.Register<SpawnManager>();
    r.Register<PlayerController>();
    r.Register<CannonScript>();
    // Declared in CannonScript.h beside CannonScript, but a separate component that needs its own
    // registration.
    r.Register<AnimationEventScript>();
    r.Register<GateMultiplier>();
    r.Register<PortalScript>();
    r.Register<SelfDestruct>();
    r.Register<MoveToPos>();
    r.Register<AiAgent>();
    r.Register<EnemyManager>();
    r.Register<EnemyAgent>();
    r.Register<CastleScript>();
    r.Register<CastleManager>();
    r.Register<CastleStorm>();
    r.Register<UiManager>();
    r.Register<ShopManager>();
    r.Register<ShopItemScript>();
    r.Register<AudioManager>();
    r.Register<CameraManager>();
    r.Register<CameraShake>();
    r.Register<CameraLookAt>();
    r.Register<ParticleManager>();
    r.Register<CannonWarning>();
    r.Register<CoinAnimation>();
    // A different type from CoinAnimation, despite the one-letter difference; both lines are
    // needed.
    r.Register<CoinsAnimation>();
    r.Register<CollectAnim>();
    r.Register<GDPRConsent>();
    r.Register<MyAdsManager>();
    r.Register<AnalyticsStartup>();
    r.Register<AnalyticsEvents>();
}

}  // namespace fortfall
