#include "game/ui/UiManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "game/cannon/PlayerController.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameState.h"
#include "game/presentation/AudioManager.h"
#include "game/services/Adverts.h"
#include "game/ui/NumberFormat.h"

namespace fortfall {
namespace {

void Show(const ff::Ref<ff::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetText(const ff::Ref<ff::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

std::string Plain(float v) {
    // Plain number: whole values without decimals ("100"), others as the shortest decimal text.
    if (std::floor(v) == v && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

ff::TweenHandle TweenFill(const ff::Ref<ff::Image>& image, float to, float duration) {
    ff::Ref<ff::Image> img = image;
    return ff::Tweens::To(*image, [img] { return img ? img->fillAmount : 0.0f; },
                          [img](float v) {
                              if (img) img->SetFill(v);
                          },
                          to, duration);
}

}  // namespace

void UiManager::Awake() { instance = this; }

void UiManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UiManager::Start() {
    totalCoins = ff::Prefs::GetFloat(SaveKeys::TotalCoin, 0.0f);
    LoadScreen();
    int buildIndex = ff::SceneManager::ActiveBuildIndex();
    if (IsBattleScene(buildIndex)) {
        ShortLoad();
        UpdateCoinsCounter(0);
        UpdateDiamondCounter(0);
        castleStrength = ff::Prefs::GetFloat(SaveKeys::CastleStrenght, 100.0f);
        if (castleDamageBar) castleDamageBar->SetFill(castleStrength / 100.0f);
        SetText(strengthText, Plain(castleStrength));
    }
    UpdateTotalCurrency();
}

void UiManager::LoadScreen() {
    if (!loadingScreen) {
        // The totals are written back on this frame: read the diamond total even without the screen.
        totalDiamonds = ff::Prefs::GetInt(SaveKeys::TotalDiamond, 0);
        return;
    }
    if (ff::Prefs::GetInt(SaveKeys::Loading, 0) != 0) {
        ShortLoad();
    } else {
        Show(loadingBg, true);
        ff::Prefs::SetInt(SaveKeys::Loading, 1);
        if (loadingFillBar) {
            ff::Ref<ff::GameObject> screen = loadingScreen;
            ff::Ref<ff::GameObject> bg = loadingBg;
            TweenFill(loadingFillBar, 1.0f, 4.0f).SetDelay(0.6f).SetEase(ff::Ease::Linear).OnComplete([screen, bg] {
                ff::Image* image = screen ? screen->GetComponent<ff::Image>() : nullptr;
                if (!image) {
                    Show(bg, false);
                    return;
                }
                ff::Ref<ff::Image> img(image);
                ff::Tweens::To(*image, [img] { return img ? img->alpha() : 0.0f; },
                               [img](float v) {
                                   if (img) img->SetAlpha(v);
                               },
                               0.0f, 0.5f)
                    .SetEase(ff::Ease::Linear)
                    .OnComplete([bg] { Show(bg, false); });
            });
        }
    }
    CheckCompletedLevels();
    UpdateBiomeName();
    totalDiamonds = ff::Prefs::GetInt(SaveKeys::TotalDiamond, 0);
    SetText(totalDiamondText, FormatN0(totalDiamonds));
    SetText(totalCoinText, FormatN0(totalCoins));
    CheckSettings();
}

void UiManager::ShortLoad() {
    ff::Log::Info("Calling");
    Show(shortLoadingScreen, true);
    if (!shortLoadingFillBar) {
        Show(shortLoadingScreen, false);
        return;
    }
    ff::Ref<ff::GameObject> screen = shortLoadingScreen;
    TweenFill(shortLoadingFillBar, 1.0f, 0.3f).SetDelay(0.3f).SetEase(ff::Ease::Linear).OnComplete([screen] { Show(screen, false); });
}

void UiManager::CheckCompletedLevels() {
    int won = ff::Prefs::GetInt(SaveKeys::LevelCount, 0);
    for (int i = 0; i < won && static_cast<size_t>(i) < levelCompleteTicks.size(); ++i) Show(levelCompleteTicks[static_cast<size_t>(i)], true);
}

void UiManager::UpdateBiomeName() {
    int biome = ff::Prefs::GetInt(SaveKeys::Biome, 0);
    if (biome >= 0 && static_cast<size_t>(biome) < levelNames.size()) SetText(currentBiomeName, levelNames[static_cast<size_t>(biome)]);
}

void UiManager::CheckSettings() {
    AudioManager* audio = AudioManager::instance;
    int vibrate = audio ? audio->vibrateVal : ff::Prefs::GetInt(SaveKeys::Vibration, 1);
    int sound = audio ? audio->soundVal : ff::Prefs::GetInt(SaveKeys::Sound, 1);
    Show(vibrationBtn, vibrate == 1);
    Show(vibrateBtnOff, vibrate != 1);
    Show(soundBtn, sound == 1);
    Show(soundBtnOff, sound != 1);
    ff::Log::Info(sound == 1 ? "Sound On" : "Sound Off");
}

void UiManager::Update() {
    if (IsBattleScene(ff::SceneManager::ActiveBuildIndex())) UpdateBarPos();
    if (ff::GlobalInput().KeyDown(ff::Key::Z)) totalDiamonds = 500;
}

void UiManager::UpdateBarPos() {
    PlayerController* pc = PlayerController::instance;
    ff::Camera* cam = ff::Camera::main();
    if (!cannonBar || !pc || !pc->cannon || !cam) return;
    ff::Vec3 screen = cam->WorldToScreenPoint(pc->cannon->position() + barOffset);
    cannonBar->transform().SetPosition(ff::Vec3(screen.x, screen.y, 0.0f));
}

void UiManager::UpdateCoinsCounter(int value) {
    coins += value;
    for (auto& t : coinText) SetText(t, std::to_string(coins));
    ff::Prefs::SetInt(SaveKeys::Coin, coins);
}

void UiManager::UpdateDiamondCounter(int value) {
    diamonds += value;
    for (auto& t : diamondText) SetText(t, std::to_string(diamonds));
    ff::Prefs::SetInt(SaveKeys::Diamond, diamonds);
}

void UiManager::UpdateTotalCurrency() {
    totalDiamonds += diamonds;
    totalCoins += static_cast<float>(coins);
    ff::Prefs::SetInt(SaveKeys::TotalDiamond, totalDiamonds);
    ff::Prefs::SetFloat(SaveKeys::TotalCoin, totalCoins);
}

void UiManager::UpdateLevel(int increment) {
    currentLevel += increment;
    ff::Prefs::SetInt(SaveKeys::Level, currentLevel);
}

void UiManager::SetWinValues() {
    SetText(coinsWinScreen, std::to_string(coins));
    SetText(diamondsWinScreen, std::to_string(diamonds));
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
    co_await ff::WaitSeconds(2.0f);
    countdownFinished = true;
    if (PlayerController::instance) PlayerController::instance->LevelWin();
}

void UiManager::UpdatePowerBar() {
    if (cannonFillBar) TweenFill(cannonFillBar, 0.0f, 0.2f);
}

void UiManager::CheckSwipeArrows() {
    Show(leftArrow, currentSelectedCastle != 0);
    Show(rightArrow, static_cast<size_t>(currentSelectedCastle + 1) != allScrollCastles.size());
}

void UiManager::PlayGame() { StartRoutine(PlayGameRoutine()); }

ff::Routine UiManager::PlayGameRoutine() {
    co_await ff::WaitSeconds(1.0f);
    if (Adverts::instance) Adverts::instance->ShowInterstitialAds();
    ff::SceneManager::LoadScene(ff::Prefs::GetInt(SaveKeys::Biome, 0) + 1);
}

void UiManager::ContinueLevel() {
    if (ff::Prefs::GetInt(SaveKeys::LoadNextBiome, 0) != 0) StartRoutine(PlayGameRoutine());
    else ff::SceneManager::LoadScene(1);
}

void UiManager::RestartLevel() {
    if (Adverts::instance) Adverts::instance->ShowInterstitialAds();
    ff::SceneManager::LoadScene(ff::SceneManager::ActiveBuildIndex());
}

void UiManager::LoadLevel(int level) {
    if (Adverts::instance) Adverts::instance->HideBanner();
    ff::SceneManager::LoadScene(level);
}

void UiManager::loadingScene() { ff::SceneManager::LoadScene(kExtraScene); }

void UiManager::OnApplicationQuit() {
    ff::Log::Info("Quit");
    ff::Prefs::SetInt(SaveKeys::Loading, 0);
}

}  // namespace fortfall
