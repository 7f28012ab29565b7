// The screen manager's own round: its first frame in every scene, the loading screens that hide the field
// until it is ready, the settings buttons, and the scene changes its buttons ask for. What it shows in
// battle is in UiManagerHud.cpp, its panels in UiManagerPanels.cpp, the home castle's fill in
// castles/CastleFill.cpp.
#include "game/ui/UiManager.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameState.h"
#include "game/flow/RunStats.h"
#include "game/presentation/AudioManager.h"
#include "game/services/Adverts.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/Widgets.h"

namespace fortfall {
namespace {

std::string Plain(float v) {
    // Plain number: whole values without decimals ("100"), others as the shortest decimal text.
    if (std::floor(v) == v && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
    // std::to_string prints six decimals, so 62.5 arrives as "62.500000" and the loop cuts it to
    // "62.5". The decimal point stops the loop, so zeros of the whole part survive.
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // A fraction too small for six decimals leaves a bare point: 0.0000001 gives "0.000000", then
    // "0.", then "0".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

void UiManager::Awake() { instance = this; }

// The slot is cleared only if it still points here; another manager that has registered itself in
// the meantime stays registered.
void UiManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void UiManager::Start() {
    totalCoins = ff::Prefs::GetFloat(SaveKeys::TotalCoin, 0.0f);
    int buildIndex = ff::SceneManager::ActiveBuildIndex();
    if (buildIndex == kHomeScene) RoadIndex();
    LoadScreen();
    if (IsBattleScene(buildIndex)) {
        ShortLoad();
        UpdateCoinsCounter(0);
        UpdateDiamondCounter(0);
        // A save that has never won a level is a new player's: show how to play until the first shot.
        _firedAtStart = RunStats::agentsFired;
        _clonesAtStart = RunStats::clonesMade;
        Show(firstShotHint, ff::Prefs::GetInt(SaveKeys::Level, 0) == 0 && ff::Prefs::GetInt(SaveKeys::LevelCount, 0) == 0);
        castleStrength = ff::Prefs::GetFloat(SaveKeys::CastleStrenght, 100.0f);
        if (castleDamageBar) castleDamageBar->SetFill(castleStrength / 100.0f);
        SetText(strengthText, Plain(castleStrength));
    }
    UpdateTotalCurrency();
    if (buildIndex == kHomeScene) FillBase();
    _started = true;
    if (_screensUp <= 0) FieldShows();
}

void UiManager::LoadingScreenGone() {
    --_screensUp;
    if (_started && _screensUp <= 0) FieldShows();
}

void UiManager::FieldShows() {
    if (_fieldShown) return;
    _fieldShown = true;
    for (const ff::MethodCall& call : onFieldShown) call.Invoke();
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
            ff::Ref<UiManager> self(this);
            ++_screensUp;
            TweenFill(loadingFillBar, 1.0f, 4.0f).SetDelay(0.6f).SetEase(ff::Ease::Linear).OnComplete([screen, bg, self] {
                ff::Image* image = screen ? screen->GetComponent<ff::Image>() : nullptr;
                if (!image) {
                    Show(bg, false);
                    if (self) self->LoadingScreenGone();
                    return;
                }
                ff::Ref<ff::Image> img(image);
                ff::Tweens::To(*image, [img] { return img ? img->alpha() : 0.0f; },
                               [img](float v) {
                                   if (img) img->SetAlpha(v);
                               },
                               0.0f, 0.5f)
                    .SetEase(ff::Ease::Linear)
                    .OnComplete([bg, self] {
                        Show(bg, false);
                        if (self) self->LoadingScreenGone();
                    });
            });
        }
    }
    CheckCompletedLevels();
    UpdateBiomeName();
    totalDiamonds = ff::Prefs::GetInt(SaveKeys::TotalDiamond, 0);
    SetText(totalDiamondText, FormatN0(totalDiamonds));
    ShowCoinTotal(totalCoins);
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
    ff::Ref<UiManager> self(this);
    ++_screensUp;
    TweenFill(shortLoadingFillBar, 1.0f, 0.3f).SetDelay(0.3f).SetEase(ff::Ease::Linear).OnComplete([screen, self] {
        Show(screen, false);
        if (self) self->LoadingScreenGone();
    });
}

void UiManager::CheckCompletedLevels() {
    int won = ff::Prefs::GetInt(SaveKeys::LevelCount, 0);
    // With 3 levels won, ticks 0, 1 and 2 show and the rest hide. Hiding matters too:
    // CompleteCastle sets the count back to 0 and calls this again.
    for (size_t i = 0; i < levelCompleteTicks.size(); ++i) Show(levelCompleteTicks[i], static_cast<int>(i) < won);
}

void UiManager::UpdateBiomeName() {
    int biome = ValidBiome(ff::Prefs::GetInt(SaveKeys::Biome, 0));
    // The list of names may be shorter than the number of biomes; the label then keeps its text.
    if (biome >= 0 && static_cast<size_t>(biome) < levelNames.size()) SetText(currentBiomeName, levelNames[static_cast<size_t>(biome)]);
}

// The live values in AudioManager win over the stored ones, and both settings count as on when
// nothing is stored. Each on/off pair is driven by opposite tests, so one button of a pair shows
// at a time.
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
    if (IsBattleScene(ff::SceneManager::ActiveBuildIndex())) {
        UpdateBarPos();
        UpdateCastleStrength();
        ShowProgress();
        UpdateHint();
    }
    // A tap anywhere once a fill has begun skips it to its end.
    if (_filling && _fillSteps > 0 && ff::GlobalInput().PointerDown()) _skipFill = true;
    if (ff::GlobalInput().KeyDown(ff::Key::Z)) totalDiamonds = 500;
}

void UiManager::PlayGame() {
    // Playing on leaves the fill panel for this visit; a fill still running keeps it due, so the panel opens
    // again next time if the scene change cuts that fill short.
    if (!_filling && ff::Prefs::GetInt(SaveKeys::FillBase, 0) != 0) ff::Prefs::SetInt(SaveKeys::FillBase, 0);
    StartRoutine(PlayGameRoutine());
}

ff::Routine UiManager::PlayGameRoutine() {
    co_await ff::WaitSeconds(1.0f);
    if (Adverts::instance) Adverts::instance->ShowInterstitialAds();
    // Biome scenes sit one build index above the biome number: biome 2 loads scene 3.
    ff::SceneManager::LoadScene(ValidBiome(ff::Prefs::GetInt(SaveKeys::Biome, 0)) + 1);
}

// CompleteCastle sets LoadNextBiome. From then on the stored biome chooses the scene; otherwise
// scene 1, that of biome 0, loads without the one-second wait.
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
