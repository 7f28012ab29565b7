// The screen manager's battle HUD: the level and stage dots, the castle's bar, the cannon's power bar kept
// on the screen beside the cannon, the first-shot hint, the coin and diamond counters and totals, and the
// storm's countdown.
#include "game/ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/cannon/PlayerController.h"
#include "game/castles/CastleStorm.h"
#include "game/economy/SaveKeys.h"
#include "game/economy/Totals.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameState.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/Widgets.h"

namespace fortfall {

void UiManager::UpdateCastleStrength() {
    StageManager* stages = StageManager::instance;
    CastleScript* castle = stages ? stages->levelCastle.Get() : nullptr;
    if (!castle) return;
    int parts = static_cast<int>(std::min(castle->allParts.size(), castle->damage.size()));
    if (parts <= 0) return;
    int p = castle->currentPart;
    // The part being stormed: each blow moves its bar, a part taken empties it, and the next part's
    // bar starts from what earlier storms left of it.
    int left = castle->IsTaken() ? 0 : std::clamp(castle->damage[static_cast<size_t>(p)], 0, SaveKeys::DefaultPartDamage);
    int shown = std::clamp(p, 0, parts - 1) * (SaveKeys::DefaultPartDamage + 1) + left;
    if (shown == _strengthShown) return;
    _strengthShown = shown;
    castleStrength = 100.0f * static_cast<float>(left) / static_cast<float>(SaveKeys::DefaultPartDamage);
    if (castleDamageBar) castleDamageBar->SetFill(castleStrength / 100.0f);
    SetText(strengthText, std::to_string(static_cast<int>(std::ceil(castleStrength))));
    SetText(castlePartText, "CASTLE PART " + std::to_string(std::clamp(p + 1, 1, parts)) + " OF " + std::to_string(parts));
}

void UiManager::ShowProgress() {
    StageManager* stages = StageManager::instance;
    LevelInfo* level = stages ? stages->CurrentLevel() : nullptr;
    if (!level) return;
    int stage = level->currentStage;
    if (stage == _stageShown) return;
    _stageShown = stage;
    int biome = ValidBiome(ff::Prefs::GetInt(SaveKeys::Biome, 0));
    SetText(levelNumber, "LEVEL " + std::to_string(biome * 5 + stages->currentLevel % 5 + 1));
    for (size_t k = 0; k < stageDots.size(); ++k) {
        ff::Image* dot = stageDots[k].Get();
        if (!dot) continue;
        dot->gameObject().SetActive(k < level->stageInfo.size());
        dot->color = static_cast<int>(k) <= stage ? stageDotOn : stageDotOff;
    }
}

void UiManager::UpdateHint() {
    if (!firstShotHint || !firstShotHint->activeSelf()) return;
    // The hint goes at the first shot, and when play stops without one (a loss shakes the camera, and the
    // cannon's bar with it, into the hint).
    const bool playing = GameManager::instance && GameManager::instance->gameState == GameState::PLAYING;
    _hintSawPlay = _hintSawPlay || playing;
    if (RunStats::agentsFired > _firedAtStart || (_hintSawPlay && !playing)) firstShotHint->SetActive(false);
}

void UiManager::UpdateBarPos() {
    PlayerController* pc = PlayerController::instance;
    ff::Camera* cam = ff::Camera::main();
    if (!cannonBar || !pc || !pc->cannon || !cam) return;
    ff::Vec3 screen = cam->WorldToScreenPoint(pc->cannon->position() + barOffset);
    // Out of the camera's sight (the storm's view looks away from it) the cannon shows no bar.
    const bool inView = screen.z > 0.0f && screen.x >= 0.0f && screen.y >= 0.0f &&
                        screen.x <= static_cast<float>(ff::Canvas::ScreenWidth()) &&
                        screen.y <= static_cast<float>(ff::Canvas::ScreenHeight());
    if (cannonBar->activeSelf() != inView) cannonBar->SetActive(inView);
    if (inView) cannonBar->transform().SetPosition(ff::Vec3(KeepBarClear(ff::Vec2(screen.x, screen.y)), 0.0f));
}

ff::Vec2 UiManager::KeepBarClear(ff::Vec2 at) const {
    // The bar's half size on screen, from the images it is drawn with.
    ff::Vec2 half(0.0f);
    auto grow = [&half](const ff::GameObject& go) {
        if (const auto* image = go.GetComponent<ff::Image>()) {
            ff::Vec3 s = go.transform().lossyScale();
            half = glm::max(half, glm::abs(image->size() * ff::Vec2(s.x, s.y)) * 0.5f);
        }
    };
    grow(*cannonBar);
    for (ff::Transform* child : cannonBar->transform().children()) grow(child->gameObject());
    const float margin = 12.0f * ff::Canvas::ScaleFactor();
    const ff::ScreenBox safe = ff::Canvas::SafeArea();
    float floor = static_cast<float>(safe.y);
    if (cannonBarFloor && cannonBarFloor->activeInHierarchy()) {
        // Where its rect puts it on the screen as it is now: the canvas may not have placed it yet this
        // frame when the screen has just changed shape.
        if (const auto* rect = cannonBarFloor->GetComponent<ff::UiRect>(); rect && rect->enabled()) {
            const float top = rect->PivotScreenPosition().y + (1.0f - rect->pivotY) * rect->height * ff::Canvas::ScaleFactor();
            floor = std::max(floor, top);
        }
    }
    const float left = static_cast<float>(safe.x) + half.x + margin;
    const float right = static_cast<float>(safe.x + safe.width) - half.x - margin;
    const float bottom = floor + half.y + margin;
    const float top = static_cast<float>(safe.y + safe.height) - half.y - margin;
    if (left <= right) at.x = std::clamp(at.x, left, right);
    if (bottom <= top) at.y = std::clamp(at.y, bottom, top);
    return at;
}

void UiManager::UpdateCoinsCounter(int value) {
    coins = Totals::Add(coins, value);
    for (auto& t : coinText) SetText(t, std::to_string(coins));
    ff::Prefs::SetInt(SaveKeys::Coin, coins);
}

void UiManager::UpdateDiamondCounter(int value) {
    diamonds = Totals::Add(diamonds, value);
    for (auto& t : diamondText) SetText(t, std::to_string(diamonds));
    ff::Prefs::SetInt(SaveKeys::Diamond, diamonds);
}

void UiManager::UpdateTotalCurrency() {
    totalDiamonds = Totals::Add(totalDiamonds, diamonds);
    totalCoins = Totals::Add(totalCoins, static_cast<double>(coins));
    ff::Prefs::SetInt(SaveKeys::TotalDiamond, totalDiamonds);
    ff::Prefs::SetFloat(SaveKeys::TotalCoin, totalCoins);
}

void UiManager::UpdateLevel(int increment) {
    currentLevel += increment;
    ff::Prefs::SetInt(SaveKeys::Level, currentLevel);
}

void UiManager::ShowCoinTotal(float value) {
    shownCoins = value;
    SetText(totalCoinText, FormatN0(std::floor(value)));
}

void UiManager::UpdatePowerBar() {
    if (cannonFillBar) TweenFill(cannonFillBar, 0.0f, 0.2f);
}

void UiManager::CallCoutdown() { StartRoutine(startCountdown()); }

ff::Routine UiManager::startCountdown() {
    const float waits[] = {1.2f, 1.2f, 1.2f, 1.0f};
    for (size_t i = 0; i < 4; ++i) {
        if (i < countdowns.size()) Show(countdowns[i], true);
        if (AudioManager::instance) AudioManager::instance->Play("Countdown", 0.0f);
        co_await ff::WaitSeconds(waits[i]);
    }
    if (PlayerController::instance) PlayerController::instance->DestroyAllAgents();
    // "GO!" has had its second: the castle shows again for the storm's end.
    for (size_t i = 0; i < 4 && i < countdowns.size(); ++i) Show(countdowns[i], false);
    co_await ff::WaitSeconds(2.0f);
    // A part taken late in the storm is still going down: the panel comes once it has gone.
    StageManager* stages = StageManager::instance;
    ff::Ref<CastleStorm> storm(stages ? CastleStorm::Of(stages->levelCastle.Get()) : nullptr);
    if (storm && storm->falling()) {
        while (storm && storm->falling()) co_await ff::NextFrame();
        co_await ff::WaitSeconds(kAfterFallSeconds);
    }
    countdownFinished = true;
    if (PlayerController::instance) PlayerController::instance->LevelWin();
}

}  // namespace fortfall
