// The screen manager's panels: the win panel's values and its multiplied reward, the fail panel's tip, and
// the shop's coin total and no-money notice.
#include "game/ui/UiManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenComponent.h"
#include "game/cannon/PlayerController.h"
#include "game/economy/SaveKeys.h"
#include "game/economy/ShopManager.h"
#include "game/economy/Totals.h"
#include "game/flow/RunStats.h"
#include "game/presentation/CoinAnimation.h"
#include "game/services/Adverts.h"
#include "game/ui/FailTips.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/Widgets.h"

namespace fortfall {

void UiManager::SetWinValues() {
    SetText(coinsWinScreen, std::to_string(coins));
    SetText(diamondsWinScreen, std::to_string(diamonds));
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
    // The factor paid is the block lit at the tap; a bar not stopped first runs on until the scene goes.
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

}  // namespace fortfall
