#include "game/ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/cannon/PlayerController.h"
#include "game/castles/CastleStorm.h"
#include "game/economy/SaveKeys.h"
#include "game/economy/ShopManager.h"
#include "game/economy/Totals.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameState.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/CoinAnimation.h"
#include "game/services/Adverts.h"
#include "game/ui/FailTips.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/Widgets.h"

namespace fortfall {
namespace {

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
    for (size_t i = 0; i < levelCompleteTicks.size(); ++i) Show(levelCompleteTicks[i], static_cast<int>(i) < won);
}

void UiManager::UpdateBiomeName() {
    int biome = ValidBiome(ff::Prefs::GetInt(SaveKeys::Biome, 0));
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
    SetText(levelNumber, "LEVEL " + std::to_string(biome * 5 + stages->currentLevel + 1));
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

void UiManager::ShowFailTip() {
    if (!failTip || failTips.empty()) return;
    PlayerController* pc = PlayerController::instance;
    BattleFacts facts;
    facts.shots = RunStats::agentsFired - _firedAtStart;
    facts.clones = RunStats::clonesMade - _clonesAtStart;
    facts.championsFired = pc ? pc->championsFired : 0;
    facts.championCharged = pc && pc->cannonPower >= 1.0f;
    size_t tip = std::min(static_cast<size_t>(ChooseFailTip(facts)), failTips.size() - 1);
    SetText(failTip, failTips[tip]);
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

void UiManager::UpdatePowerBar() {
    if (cannonFillBar) TweenFill(cannonFillBar, 0.0f, 0.2f);
}

void UiManager::CheckSwipeArrows() {
    Show(leftArrow, currentSelectedCastle != 0);
    Show(rightArrow, static_cast<size_t>(currentSelectedCastle + 1) != allScrollCastles.size());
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
    ff::SceneManager::LoadScene(ValidBiome(ff::Prefs::GetInt(SaveKeys::Biome, 0)) + 1);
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

void UiManager::ShowCoinTotal(float value) {
    shownCoins = value;
    SetText(totalCoinText, FormatN0(std::floor(value)));
}

void UiManager::SpendCoins(float price) {
    // The store holds the true total from the moment of the purchase: a scene change or a second
    // purchase during the count-down can never leave it half-deducted.
    totalCoins = std::max(0.0f, totalCoins - price);
    ff::Prefs::SetFloat(SaveKeys::TotalCoin, totalCoins);
    _coinCountdown.Kill();
    _coinCountdown = ff::Tweens::To(*this, [this] { return shownCoins; }, [this](float v) { ShowCoinTotal(v); }, totalCoins, 2.0f);
}

void UiManager::ShowNoMoney() {
    if (_noMoney) ff::Destroy(_noMoney.Get());
    if (!noMoneyTemplate) {
        ff::Log::Info("Not enough coins");
        return;
    }
    ff::Transform* parent = parentCanvas ? &parentCanvas->transform() : nullptr;
    ff::Vec3 at = parent ? parent->position() : ff::Vec3(0.0f);
    _noMoney = ff::Instantiate(*noMoneyTemplate, at, ff::QuatIdentity(), parent);
}

void UiManager::GiveMultiplier() {
    // One payment per win, whichever button or how often it is pressed.
    if (multiplierGiven) return;
    multiplierGiven = true;
    ShopManager* shop = ShopManager::instance;
    // The bar stops where it stands, so the factor paid is the block lit on screen.
    if (shop && !shop->barStopped()) shop->SelectMultiplier();
    int factor = shop ? shop->FactorOf(shop->currentMultiplier) : 1;
    long long won = std::max(0, coins);
    long long added = won * (factor - 1);
    // The win has banked the level's coins already: the multiplier adds the rest, stored at the tap.
    totalCoins = Totals::Add(totalCoins, static_cast<double>(added));
    {
        ff::PrefsTransaction claim;
        ff::Prefs::SetFloat(SaveKeys::TotalCoin, totalCoins);
    }
    RunStats::multipliers.push_back({factor, added});
    ff::Log::Info("Multiplier x" + std::to_string(factor) + ": " + std::to_string(added) + " coins added");
    if (Adverts::instance) Adverts::instance->ShowInterstitialAds();
    long long shown = std::min<long long>(won * factor, std::numeric_limits<int>::max());
    StartRoutine(GiveMultipliedReward(static_cast<int>(won), static_cast<int>(shown)));
}

ff::Routine UiManager::GiveMultipliedReward(int from, int to) {
    _rewardShown = static_cast<float>(from);
    ff::Ref<ff::Text> label = coinsWinScreen;
    ff::Tweens::To(*this, [this] { return _rewardShown; },
                   [this, label](float v) {
                       _rewardShown = v;
                       SetText(label, std::to_string(static_cast<long long>(std::floor(v))));
                   },
                   static_cast<float>(to), 1.0f);
    if (arrow) ff::TweenComponent::KillAll(*arrow);
    CoinAnimation* flight = CoinAnimation::instance;
    if (flight && multiplierBar && coinImg) {
        flight->StartRoutine(flight->AnimatrForCastle(multiplierBar, coinImg->transform().position(), 10, true));
    }
    co_await ff::WaitSeconds(2.0f);
    LoadLevel(0);
}

void UiManager::OnApplicationQuit() {
    ff::Log::Info("Quit");
    ff::Prefs::SetInt(SaveKeys::Loading, 0);
}

}  // namespace fortfall
