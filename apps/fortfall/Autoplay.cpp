#include "Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/adverts/AdScreens.h"
#include "engine/consent/ConsentFormScreen.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/cannon/GateMultiplier.h"
#include "game/cannon/PlayerController.h"
#include "game/economy/ItemLevels.h"
#include "game/economy/ShopManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/StageManager.h"
#include "game/presentation/CannonWarning.h"
#include "game/services/GDPRConsent.h"
#include "game/ui/UiManager.h"

namespace fortfall::app {
namespace {

// The gates of the scene, looked up once per scene (they never move).
const std::vector<ff::Ref<GateMultiplier>>& Gates(ff::Scene& scene) {
    static const ff::Scene* seen = nullptr;
    static double seenLoadedAt = -1.0;
    static std::vector<ff::Ref<GateMultiplier>> gates;
    // A new scene may reuse an old one's address: the moment it was loaded tells them apart.
    double loadedAt = ff::Time::S().levelLoadTime;
    if (seen != &scene || seenLoadedAt != loadedAt) {
        seen = &scene;
        seenLoadedAt = loadedAt;
        gates.clear();
        for (GateMultiplier* g : scene.FindObjectsOfType<GateMultiplier>(true)) gates.emplace_back(g);
    }
    return gates;
}

// The best gate ahead of the cannon: the highest value, the nearest of equals.
bool BestGate(ff::Scene& scene, float cannonX, float cannonZ, float& targetX) {
    int bestValue = 1;
    float bestDistance = std::numeric_limits<float>::max();
    bool found = false;
    for (const auto& ref : Gates(scene)) {
        GateMultiplier* gate = ref.Get();
        if (!gate || !gate->gameObject().activeInHierarchy()) continue;
        ff::Vec3 p = gate->transform().position();
        // Gates a few metres ahead are reachable by a shot fired now; gates far up the field are not yet.
        if (p.z < cannonZ + 2.0f || p.z > cannonZ + 28.0f) continue;
        float d = std::fabs(p.x - cannonX) + 0.1f * (p.z - cannonZ);
        if (gate->multiplierValue > bestValue || (gate->multiplierValue == bestValue && found && d < bestDistance)) {
            bestValue = gate->multiplierValue;
            bestDistance = d;
            targetX = p.x;
            found = true;
        }
    }
    return found;
}

// Where the cannon should be. An enemy about to reach it (a little before the warning sounds) comes first:
// the bot fires straight at it. Otherwise the best gate ahead on the current stage, else the nearest
// standing fort.
bool AimX(float cannonX, float cannonZ, float& targetX) {
    ff::Scene* scene = ff::Engine::Get().activeScene();
    if (!scene) return false;
    StageManager* stages = StageManager::instance;
    StageInfo* stage = stages ? stages->CurrentStage() : nullptr;
    if (CannonWarning* warning = CannonWarning::instance; warning && stage) {
        float closest = std::numeric_limits<float>::max();
        float enemyX = cannonX;
        for (const auto& e : stage->enemies) {
            if (!e || !e->activeInHierarchy()) continue;
            float ahead = e->transform().position().z - cannonZ;
            if (ahead >= 0.0f && ahead < closest) {
                closest = ahead;
                enemyX = e->transform().position().x;
            }
        }
        // A player sees an enemy come through the gates before the warning sounds: the bot looks that far.
        constexpr float kSeesThreatsAt = 1.5f;
        if (closest < warning->warnDistance * kSeesThreatsAt) {
            targetX = enemyX;
            return true;
        }
    }
    if (BestGate(*scene, cannonX, cannonZ, targetX)) return true;
    if (!stage) return false;
    ff::Transform* fort = stage->fortKdTree.FindClosest(ff::Vec3(cannonX, 0.0f, cannonZ));
    if (!fort) return false;
    targetX = fort->position().x;
    return true;
}

// Frames given to the home screen after each tap of the shop, as a person looks before the next one.
constexpr int kShopFrames = 10;

// The item a careful player buys first: not bought yet, covered by the coin total, the cheapest. Items whose
// button is switched off (still locked) are out of reach however many coins there are.
ShopItemScript* CheapestAffordable(ff::Scene& scene, float coins) {
    ShopItemScript* best = nullptr;
    float bestPrice = 0.0f;
    for (ShopItemScript* item : scene.FindObjectsOfType<ShopItemScript>(true)) {
        if (item->isUnlocked || !item->button || !item->button->interactable) continue;
        std::optional<float> price = item->NextPrice();
        if (!price || *price > coins) continue;
        bool better = !best || *price < bestPrice ||
                      (*price == bestPrice && (item->itemType < best->itemType ||
                                               (item->itemType == best->itemType && item->shopId < best->shopId)));
        if (better) {
            best = item;
            bestPrice = *price;
        }
    }
    return best;
}

// The owned cannon that sends the most units a second into battle, by what the cards say (units a shot,
// and the shot's time: the fire animation and the cannon's delay at its level).
ShopItemScript* StrongestCannon(ff::Scene& scene) {
    ShopItemScript* best = nullptr;
    float bestRate = 0.0f;
    for (ShopItemScript* item : scene.FindObjectsOfType<ShopItemScript>(true)) {
        if (item->itemType != ITEM_TYPE::CANNON || !item->isUnlocked) continue;
        float shot = ItemLevels::FireAnimationSeconds + item->shotDelay * ItemLevels::FireDelayScale(std::max(1, item->myLevel));
        float rate = static_cast<float>(std::max(1, item->unitsPerShot)) / shot;
        if (!best || rate > bestRate + 1e-4f) {
            best = item;
            bestRate = rate;
        }
    }
    return best;
}

// Whether the multiplier bar's lit block pays the most of its blocks (or there is no bar to aim at).
bool BestBlockLit() {
    ShopManager* shop = ShopManager::instance;
    if (!shop || shop->multiplierFactors.empty() || shop->barStopped()) return true;
    int best = *std::max_element(shop->multiplierFactors.begin(), shop->multiplierFactors.end());
    int lit = shop->currentMultiplier;
    return lit >= 0 && static_cast<size_t>(lit) < shop->multiplierFactors.size() && shop->multiplierFactors[static_cast<size_t>(lit)] == best;
}

// The home tab that lists items of this kind (tab 0 is the castle).
int TabOf(ITEM_TYPE type) { return static_cast<int>(type) + 1; }

}  // namespace

bool Autoplay::Tap(ff::Button& button) {
    ++_buttonsPressed;
    // A real touch on the button's centre, lifted next frame, as a player taps: a recording of the run then
    // holds the bot's presses too. A button that something covers (or that draws no image) is clicked
    // directly, so the bot never stalls.
    auto* image = button.gameObject().GetComponent<ff::Image>();
    if (_input && image) {
        ff::UiGeometry at = ff::MeasureGraphic(button.gameObject(), image->size(), {});
        if (ff::UiSystem::Get().ButtonAt(at.centre) == &button) {
            // Measured on the game's screen; the touch is in window pixels.
            ff::Vec2 touch = ff::Canvas::ScreenToWindow(at.centre, {_input->WindowWidth(), _input->WindowHeight()});
            _input->PointerPressed(touch.x, touch.y);
            _tapAt = touch;
            _tapPending = true;
            return true;
        }
    }
    button.Click();
    return true;
}

bool Autoplay::PressButton(const char* method, int intArg, bool anyArg) {
    ff::Scene* scene = ff::Engine::Get().activeScene();
    if (!scene) return false;
    for (ff::Button* button : scene->FindObjectsOfType<ff::Button>()) {
        if (!button->IsClickable()) continue;
        for (const ff::MethodCall& call : button->onClick) {
            if (call.method == method && (anyArg || call.intArg == intArg)) return Tap(*button);
        }
    }
    return false;
}

void Autoplay::Shop(double visit) {
    if (_shoppingOn != visit) {
        _shoppingOn = visit;
        _shopStep = ShopStep::Browse;
        _browseTab = 1;
    }
    ff::Scene* scene = ff::Engine::Get().activeScene();
    UiManager* ui = UiManager::instance;
    switch (_shopStep) {
        case ShopStep::Browse:
            // Prices and what is owned show once a tab has been opened (an item reads its stored level when
            // it first shows), so look through every item tab before choosing, as a person would.
            PressButton("SelectionIndex", _browseTab, false);
            if (++_browseTab > TabOf(ITEM_TYPE::MOB)) _shopStep = ShopStep::Choose;
            break;
        case ShopStep::Choose: {
            ShopItemScript* item = scene && ui ? CheapestAffordable(*scene, ui->totalCoins) : nullptr;
            if (!item) {
                // Nothing within reach: back to the castle and play as usual.
                _shopStep = ShopStep::Back;
                return;
            }
            _item = ff::Ref<ShopItemScript>(item);
            PressButton("SelectionIndex", TabOf(item->itemType), false);
            _shopStep = ShopStep::Buy;
            break;
        }
        case ShopStep::Buy: {
            // The item's button only takes a tap once its tab is showing; a tap buys it and selects it.
            ShopItemScript* item = _item.Get();
            if (item && item->button && item->button->IsClickable()) Tap(*item->button);
            _shopStep = ShopStep::Keep;
            break;
        }
        case ShopStep::Keep: {
            // A new cannon that fires fewer units than one already owned (its card says so) is not the one
            // to take into battle: select the strongest owned cannon again, as a player reading the cards would.
            ShopItemScript* best = scene ? StrongestCannon(*scene) : nullptr;
            ShopManager* shop = ShopManager::instance;
            _shopStep = ShopStep::Back;
            if (best && shop && shop->currentCannon != best->shopId && best->button && best->button->IsClickable()) {
                Tap(*best->button);
                break;
            }
            return;
        }
        case ShopStep::Back:
            PressButton("SelectionIndex", 0, false);
            _shoppedOn = visit;
            break;
    }
    _waitFrames = kShopFrames;
}

bool Autoplay::Consent(ff::InputState& input) {
    ff::Scene* scene = ff::Engine::Get().activeScene();
    if (scene && (scene != _gateScene || ff::Time::S().levelLoadTime != _gateSceneLoad)) {
        _gateScene = scene;
        _gateSceneLoad = ff::Time::S().levelLoadTime;
        _gate = ff::Ref<GDPRConsent>(scene->FindObjectOfType<GDPRConsent>());
    }
    GDPRConsent* gate = scene ? _gate.Get() : nullptr;
    if (gate && !gate->gameObject().activeInHierarchy()) gate = nullptr;
    if (!gate) {
        _consentSeenAt = -1.0;
        return false;
    }
    if (input.PointerHeld()) input.PointerReleased(_pointerX, _pointerY);
    bool form = scene->FindObjectOfType<ff::ConsentFormScreen>() != nullptr;
    bool panel = gate->localConsent && gate->localConsent->activeInHierarchy();
    if (!form && !panel) {
        _consentSeenAt = -1.0;
        return true;
    }
    // Read it for a moment, as a person would, then agree: the service's form lies above the panel.
    if (_consentSeenAt < 0.0) _consentSeenAt = ff::Time::unscaledTime();
    if (ff::Time::unscaledTime() - _consentSeenAt < 0.5) return true;
    if (PressButton(form ? "Consent" : "Accept", 0, true)) {
        _consentSeenAt = -1.0;
        _waitFrames = 10;
    }
    return true;
}

void Autoplay::Step(ff::InputState& input) {
    _input = &input;
    if (_tapPending) {
        // The second half of a tap: lift the finger where it went down.
        _tapPending = false;
        input.PointerReleased(_tapAt.x, _tapAt.y);
        return;
    }
    // A full-screen advert takes every press; wait for it to close, as a player who watches it would. The
    // game stands still under it, so the bot's own pause after a tap waits too.
    if (ff::FullScreenAdOpen()) {
        if (input.PointerHeld()) input.PointerReleased(input.PointerPosition().x, input.PointerPosition().y);
        return;
    }
    if (_waitFrames > 0) {
        --_waitFrames;
        return;
    }
    if (Consent(input)) return;
    UiManager* ui = UiManager::instance;
    int buildIndex = ff::SceneManager::ActiveBuildIndex();
    if (buildIndex == kHomeScene) {
        if (input.PointerHeld()) input.PointerReleased(_pointerX, _pointerY);
        // Give the home screen a moment, as a person would, then shop if asked to, then press play.
        if (!ui || ff::Time::timeSinceLevelLoad() <= 1.5f) return;
        double visit = ff::Time::S().levelLoadTime;
        if (_fill && ui->fillBase && ui->fillBase->activeInHierarchy()) {
            // The panel closes by itself once the diamonds are spent (or the castle is done). BUILD is
            // greyed with nothing to spend: then LATER. A fill that runs on is skipped to its end with a
            // tap after a couple of seconds, as a player who has seen it would.
            if (!ui->filling()) {
                if (PressButton("FillCastle", 0, true)) {
                    _fillStartedAt = ff::Time::unscaledTime();
                    _waitFrames = 10;
                } else if (PressButton("CloseFillPanel", 0, true)) {
                    _waitFrames = 10;
                }
            } else if (ff::Time::unscaledTime() - _fillStartedAt >= 2.0 && PressButton("FillCastle", 0, true)) {
                _waitFrames = 10;
            }
            return;
        }
        if (_fill && ui->filling()) return;
        if (_shop && _shoppedOn != visit) {
            Shop(visit);
            return;
        }
        if (PressButton("PlayGame", 0, true)) _waitFrames = 180;
        return;
    }
    if (ui && ui->winPanel && ui->winPanel->activeInHierarchy()) {
        if (input.PointerHeld()) input.PointerReleased(_pointerX, _pointerY);
        // Read the panel for a moment, as a person would, then take the reward or go home.
        if (_winSeenAt < 0.0) _winSeenAt = ff::Time::unscaledTime();
        if (ff::Time::unscaledTime() - _winSeenAt < 2.0) return;
        double battle = ff::Time::S().levelLoadTime;
        // A claimed reward takes the game home by itself; a second tap would only restart the bar's flourish.
        if (_claimedOn == battle) return;
        // The bar is slow enough to aim: wait for its best block (a whole round trip at most).
        if (_claimMultiplier && !BestBlockLit() && ff::Time::unscaledTime() - _winSeenAt < 8.0) return;
        if (_claimMultiplier && PressButton("GiveMultiplier", 0, true)) {
            _claimedOn = battle;
            _waitFrames = 120;
            return;
        }
        // A panel without a reward to claim (an older scene) still has its way home.
        if (PressButton("LoadLevel", 0, false)) {
            _waitFrames = 120;
            _winSeenAt = -1.0;
        }
        return;
    }
    _winSeenAt = -1.0;
    if (ui && ui->failPanel && ui->failPanel->activeInHierarchy()) {
        if (input.PointerHeld()) input.PointerReleased(_pointerX, _pointerY);
        // A lost level: take a breath, then try again.
        if (_failSeenAt < 0.0) _failSeenAt = ff::Time::unscaledTime();
        if (ff::Time::unscaledTime() - _failSeenAt >= 3.0 && PressButton("RestartLevel", 0, true)) {
            _waitFrames = 120;
            _failSeenAt = -1.0;
        }
        return;
    }
    _failSeenAt = -1.0;
    PlayerController* pc = PlayerController::instance;
    GameManager* gm = GameManager::instance;
    if (!pc || !pc->cannon || !gm) return;
    // A player first touches the field when the loading screen has gone: so does the bot.
    if (!UiManager::FieldShown()) return;
    if (_lifted) {
        input.PointerPressed(_pointerX, _pointerY);
        _lifted = false;
        return;
    }
    if (!input.PointerHeld()) {
        input.PointerPressed(_pointerX, _pointerY);
        return;
    }
    if (pc->cannonPower >= 1.0f) {
        input.PointerReleased(_pointerX, _pointerY);
        _lifted = true;
        return;
    }
    if (gm->gameState != GameState::PLAYING) return;
    ff::Vec3 c = pc->cannon->position();
    float target = c.x;
    if (!AimX(c.x, c.z, target)) return;
    float dx = target - c.x;
    if (std::fabs(dx) < 0.25f) return;
    // A deliberate drag: 3 pixels a frame of a 540 px wide game clears the axis dead zone at any size.
    const ff::ScreenShape& shape = ff::Canvas::Screen();
    const float gameWidth = static_cast<float>(shape.game.width) * static_cast<float>(input.WindowWidth()) /
                            static_cast<float>(std::max(shape.drawable.x, 1));
    float step = (dx > 0 ? 3.0f : -3.0f) * gameWidth / 540.0f;
    _pointerX += step;
    if (_pointerX < 10.0f || _pointerX > static_cast<float>(input.WindowWidth()) - 10.0f) {
        // Out of room: lift and put the finger down again in the middle (a new touch is not a swipe).
        _pointerX = static_cast<float>(input.WindowWidth()) * 0.5f;
        input.PointerReleased(_pointerX, _pointerY);
        _lifted = true;
        return;
    }
    input.PointerMoved(_pointerX, _pointerY);
}

}  // namespace fortfall::app
