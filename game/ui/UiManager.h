// The screen manager: the player's coin and diamond totals while a scene is loaded, the battle's level
// counters, the loading screens, the bar that follows the cannon, the castle strength display, the closing
// countdown, the win panel values, the settings buttons, the home screen's ticks and biome name, and the
// moves between scenes. One component; its code is split by the screen it serves: its round and the scene
// changes (UiManager.cpp), the battle's HUD (UiManagerHud.cpp), the panels (UiManagerPanels.cpp) and the
// home castle's fill and selection view (castles/CastleFill.cpp).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MethodCall.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/castles/CastleScript.h"

namespace fortfall {

class UiManager : public ff::Component {
    FF_COMPONENT(UiManager)
public:
    inline static UiManager* instance = nullptr;

    int diamonds = 0;
    int coins = 0;
    std::vector<ff::Ref<ff::Text>> diamondText;
    std::vector<ff::Ref<ff::Text>> coinText;
    int totalDiamonds = 0;
    float totalCoins = 0.0f;
    ff::Ref<ff::Text> totalDiamondText;
    ff::Ref<ff::Text> totalCoinText;
    int currentLevel = 0;
    ff::Ref<ff::Text> levelText;
    ff::Ref<ff::GameObject> winPanel;
    ff::Ref<ff::GameObject> failPanel;
    ff::Ref<ff::Text> coinsWinScreen;
    ff::Ref<ff::Text> diamondsWinScreen;
    ff::Ref<ff::GameObject> coinImg;
    ff::Ref<ff::GameObject> multiplierBar;
    ff::Ref<ff::GameObject> arrow;
    ff::Ref<ff::GameObject> cannonBar;
    ff::Vec3 barOffset{0.0f};
    ff::Ref<ff::Image> cannonFillBar;
    ff::Color blue;
    ff::Color red;
    ff::Ref<ff::GameObject> diamondPivot;
    ff::Ref<ff::GameObject> coinPivot;
    std::vector<ff::Ref<ff::GameObject>> countdowns;
    int currentCuntdown = 0;
    bool countdownFinished = false;
    ff::Ref<ff::Image> castleDamageBar;
    ff::Ref<ff::Text> strengthText;
    float castleStrength = 100.0f;
    ff::Ref<ff::Image> loadingFillBar;
    ff::Ref<ff::GameObject> loadingScreen;
    ff::Ref<ff::GameObject> loadingBg;
    std::vector<std::string> levelNames;
    ff::Ref<ff::Text> currentBiomeName;
    std::vector<ff::Ref<ff::GameObject>> levelCompleteTicks;
    std::vector<ff::Ref<ff::GameObject>> allCastles;
    ff::Ref<ff::GameObject> noMoneyTemplate;
    ff::Ref<ff::GameObject> parentCanvas;
    ff::Ref<ff::GameObject> vibrationBtn;
    ff::Ref<ff::GameObject> vibrateBtnOff;
    ff::Ref<ff::GameObject> soundBtn;
    ff::Ref<ff::GameObject> soundBtnOff;
    ff::Ref<ff::Image> shortLoadingFillBar;
    ff::Ref<ff::GameObject> shortLoadingScreen;
    ff::Ref<ff::GameObject> castleParent;
    ff::Ref<ff::GameObject> leftArrow;
    ff::Ref<ff::GameObject> rightArrow;
    ff::Ref<ff::GameObject> closeBtn;
    float moveValue = 0.0f;
    ff::Ref<ff::GameObject> bgObject;
    float bgMoveValue = 0.0f;
    bool canRotateCastle = false;
    std::vector<ff::Ref<ff::GameObject>> allScrollCastles;
    int currentSelectedCastle = 0;
    ff::Ref<ff::Text> levelName;
    float rotateValue = 0.0f;
    ff::Ref<ff::Text> castleDiamondText;
    int currentCastlePart = 0;
    ff::Ref<ff::GameObject> currentPainter;
    ff::Ref<ff::GameObject> diamondPos;
    ff::Ref<ff::GameObject> destination;
    std::vector<ff::Ref<CastleScript>> castles;
    ff::Ref<ff::Text> diamondsForFill;
    ff::Ref<ff::GameObject> fillBase;
    int canFillBase = 0;
    std::vector<std::string> castleMaterials;
    ff::Ref<ff::TweenComponent> castleTweens;
    // What the coin total label shows: it counts down to `totalCoins` after a purchase (display only; the
    // true total is `totalCoins`, stored the moment it changes).
    float shownCoins = 0.0f;
    // The battle HUD's progress: "LEVEL n" (counted over the whole road), a dot per stage of the level lit
    // up to the stage being played, and on a fresh save's first battle a hint that goes at the first shot.
    ff::Ref<ff::Text> levelNumber;
    std::vector<ff::Ref<ff::Image>> stageDots;
    ff::Color stageDotOn{1.0f, 0.82f, 0.23f, 1.0f};
    ff::Color stageDotOff{1.0f, 1.0f, 1.0f, 0.35f};
    ff::Ref<ff::GameObject> firstShotHint;
    // The HUD element the cannon's bar stays above (the castle bar along the bottom); the bar also stays
    // inside the safe area when the cannon stands at the end of its travel.
    ff::Ref<ff::GameObject> cannonBarFloor;
    bool multiplierGiven = false;
    // The fill panel's progress: the part being built and how far ("PART 1 / 5 - 40 %"), a bar, what the
    // part still needs, and the BUILD button (greyed while there is nothing to spend; SKIP during a fill).
    ff::Ref<ff::Text> fillPartText;
    ff::Ref<ff::Text> fillNeedText;
    ff::Ref<ff::Image> fillProgressBar;
    ff::Ref<ff::Button> buildButton;
    ff::Ref<ff::Text> buildLabel;
    ff::Color buildOffColor{0.48f, 0.52f, 0.58f, 1.0f};
    // Called once, when the loading screens have gone and the field shows: the scene starts its enemy waves
    // here, so no wave leaves a fort while the player cannot see it.
    std::vector<ff::MethodCall> onFieldShown;
    // The castle bar's caption: which part of how many the storm is on.
    ff::Ref<ff::Text> castlePartText;
    // The fail panel's tip and its texts, one per FailTip in that order.
    ff::Ref<ff::Text> failTip;
    std::vector<std::string> failTips;

    template <class V>
    void Fields(V& v) {
        v("diamonds", diamonds);
        v("coins", coins);
        v("diamondText", diamondText);
        v("coinText", coinText);
        v("totalDiamondText", totalDiamondText);
        v("totalCoinText", totalCoinText);
        v("currentLevel", currentLevel);
        v("levelText", levelText);
        v("winPanel", winPanel);
        v("failPanel", failPanel);
        v("coinsWinScreen", coinsWinScreen);
        v("diamondsWinScreen", diamondsWinScreen);
        v("coinImg", coinImg);
        v("multiplierBar", multiplierBar);
        v("arrow", arrow);
        v("cannonBar", cannonBar);
        v("barOffset", barOffset);
        v("cannonFillBar", cannonFillBar);
        v("blue", blue);
        v("red", red);
        v("diamondPivot", diamondPivot);
        v("coinPivot", coinPivot);
        v("countdowns", countdowns);
        v("castleDamageBar", castleDamageBar);
        v("strengthText", strengthText);
        v("loadingFillBar", loadingFillBar);
        v("loadingScreen", loadingScreen);
        v("loadingBg", loadingBg);
        v("levelNames", levelNames);
        v("currentBiomeName", currentBiomeName);
        v("levelCompleteTicks", levelCompleteTicks);
        v("allCastles", allCastles);
        v("noMoneyTemplate", noMoneyTemplate);
        v("parentCanvas", parentCanvas);
        v("vibrationBtn", vibrationBtn);
        v("vibrateBtnOff", vibrateBtnOff);
        v("soundBtn", soundBtn);
        v("soundBtnOff", soundBtnOff);
        v("shortLoadingFillBar", shortLoadingFillBar);
        v("shortLoadingScreen", shortLoadingScreen);
        v("castleParent", castleParent);
        v("leftArrow", leftArrow);
        v("rightArrow", rightArrow);
        v("closeBtn", closeBtn);
        v("moveValue", moveValue);
        v("bgObject", bgObject);
        v("allScrollCastles", allScrollCastles);
        v("levelName", levelName);
        v("diamondPos", diamondPos);
        v("castles", castles);
        v("diamondsForFill", diamondsForFill);
        v("fillBase", fillBase);
        v("castleMaterials", castleMaterials);
        v("castleTweens", castleTweens);
        v("levelNumber", levelNumber);
        v("stageDots", stageDots);
        v("stageDotOn", stageDotOn);
        v("stageDotOff", stageDotOff);
        v("firstShotHint", firstShotHint);
        v("cannonBarFloor", cannonBarFloor);
        v("fillPartText", fillPartText);
        v("fillNeedText", fillNeedText);
        v("fillProgressBar", fillProgressBar);
        v("buildButton", buildButton);
        v("buildLabel", buildLabel);
        v("buildOffColor", buildOffColor);
        v("onFieldShown", onFieldShown);
        v("castlePartText", castlePartText);
        v("failTip", failTip);
        v("failTips", failTips);
    }
    static void Methods(ff::MethodTable<UiManager>& m) {
        m("PlayGame", &UiManager::PlayGame);
        m("ContinueLevel", &UiManager::ContinueLevel);
        m("RestartLevel", &UiManager::RestartLevel);
        m("LoadLevel", &UiManager::LoadLevel);
        m("loadingScene", &UiManager::loadingScene);
        m("CheckSwipeArrows", &UiManager::CheckSwipeArrows);
        m("CheckSettings", &UiManager::CheckSettings);
        m("GiveMultiplier", &UiManager::GiveMultiplier);
        m("FillCastle", &UiManager::FillCastle);
        m("CloseFillPanel", &UiManager::CloseFillPanel);
        m("SwipeCastles", &UiManager::SwipeCastles);
        m("ResetCastleSelection", &UiManager::ResetCastleSelection);
        m("RotateCastle", &UiManager::RotateCastle);
    }

    // The manager's round and the scene changes (UiManager.cpp).
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void LoadScreen();
    void ShortLoad();
    void CheckCompletedLevels();
    void UpdateBiomeName();
    void CheckSettings();
    void PlayGame();
    ff::Routine PlayGameRoutine();
    void ContinueLevel();
    void RestartLevel();
    void LoadLevel(int level);
    void loadingScene();

    // The battle's HUD (UiManagerHud.cpp).
    void UpdateCoinsCounter(int value);
    void UpdateDiamondCounter(int value);
    void UpdateTotalCurrency();
    void UpdateLevel(int increment);
    void CallCoutdown();
    ff::Routine startCountdown();
    void UpdatePowerBar();
    void UpdateBarPos();
    // Where the cannon's bar goes when the cannon's point is at `at` (screen pixels): as near as the safe
    // area and the floor element allow.
    ff::Vec2 KeepBarClear(ff::Vec2 at) const;
    // The HUD's castle bar, value and caption: what is left of the part being stormed, in per cent.
    void UpdateCastleStrength();
    void ShowProgress();
    void UpdateHint();

    // The panels (UiManagerPanels.cpp).
    void SetWinValues();
    // The fail panel's tip for the battle just lost.
    void ShowFailTip();
    // A purchase: takes `price` off the total and stores it at once, then counts the label down over 2 s.
    void SpendCoins(float price);
    // The no-money notice, a toast on the scene's canvas that goes away by itself.
    void ShowNoMoney();
    // The win panel's reward: pays coins x (factor - 1) on top of the banked win once, at the factor of the
    // block lit at the tap, stores it at the tap, counts the panel up, flies coins and goes home 2 s later.
    void GiveMultiplier();
    ff::Routine GiveMultipliedReward(int from, int to);

    // The home castle (castles/CastleFill.cpp): the fill panel that opens after a won battle and spends diamonds
    // on the castle under construction, part by part, and the castle selection view.
    void FillBase();
    // BUILD: starts the fill; during a fill it skips to the end (as does any tap on the screen).
    void FillCastle();
    // LATER: closes the panel and leaves the diamonds for another visit.
    void CloseFillPanel();
    ff::Routine FillRoutine();
    // The fifth part is built: the road moves on; returns the castle now under construction.
    CastleScript* CompleteCastle(int index, CastleScript& castle);
    bool filling() const { return _filling; }
    // The panel's part, per cent, bar, need and BUILD button, for the castle under construction.
    void ShowFillProgress();
    void CheckSwipeArrows();
    void SwipeCastles(bool swipeRight);
    void ResetCastleSelection();
    void RotateCastle() {}
    // The beat between a taken part's fall and the win panel.
    static constexpr float kAfterFallSeconds = 0.4f;
    // Diamonds one fill step spends.
    static constexpr int DiamondsPerStep = 3;
    // The biome (and home castle) the road is at: "CurrentCastle", kept within the castles and with
    // "Biome" in step. Out-of-range values are logged once and replaced by a valid one.
    int RoadIndex();
    // A biome index read from the store, kept within the game's three biomes (one log line otherwise).
    static int ValidBiome(int stored);
    static constexpr int BiomeCount = 3;
    static float remap(float val, float in1, float in2, float out1, float out2) {
        return (val - in1) * (out2 - out1) / (in2 - in1) + out1;
    }

    static bool IsBattleScene(int buildIndex) { return buildIndex != 0 && buildIndex != 5; }

    // True once no loading screen of this scene covers it any more (at once in a scene that shows none).
    // The cannon takes the finger only from then: a loading screen takes the touches.
    bool fieldShown() const { return _fieldShown; }
    // The field shows when there is no screen manager to cover it.
    static bool FieldShown() { return !instance || instance->fieldShown(); }

private:
    void ShowCoinTotal(float value);
    void ShowFillProgress(CastleScript* castle, int paid);
    void LoadingScreenGone();
    void FieldShows();
    ff::TweenHandle _coinCountdown;
    ff::Ref<ff::GameObject> _noMoney;
    bool _filling = false;
    bool _skipFill = false;
    int _fillSteps = 0;
    ff::Color _buildOnColor{1.0f, 0.69f, 0.13f, 1.0f};
    bool _buildColorKept = false;
    int _strengthShown = -1;
    int _stageShown = -2;
    int _firedAtStart = 0;
    bool _hintSawPlay = false;
    int _clonesAtStart = 0;
    float _rewardShown = 0.0f;
    // Loading screens shown and not yet gone; the field shows when the last goes, after Start.
    int _screensUp = 0;
    bool _started = false;
    bool _fieldShown = false;
};

}  // namespace fortfall
