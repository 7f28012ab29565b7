/*
 * Watches the battle and reports it as analytics events. Start notes the biome and level and marks
 * the start event as pending; Update then polls each frame for collection being on, for a win or
 * fail panel, and for new entries in the RunStats lists. Where supplies the same place parameters
 * to the start and outcome events, so both name the level noted in Start even if the saved
 * counters have moved since.
 */
#include "game/services/AnalyticsEvents.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/PlatformServices.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/ui/UiManager.h"

namespace fortfall {
namespace {

bool Shown(const ff::Ref<ff::GameObject>& panel) {
    return panel && panel->activeInHierarchy();
}

}  // namespace

std::vector<ff::AnalyticsParam> AnalyticsEvents::Where() const {
    return {{"biome", static_cast<long long>(_biome)}, {"level", static_cast<long long>(_level)}};
}

void AnalyticsEvents::Start() {
    // A new run starts its counters again.
    if (RunStats::purchases.size() < s_purchasesSent) s_purchasesSent = 0;
    // A list shorter than its sent count has been restarted: with 5 sent and 2 entries now, the
    // index returns to 0 and both are reported.
    if (RunStats::multipliers.size() < s_multipliersSent) s_multipliersSent = 0;
    // The level played, as it stands when the battle starts (a win moves the counters on).
    _biome = ff::Prefs::GetInt(SaveKeys::Biome, 0);
    _level = ff::Prefs::GetInt(SaveKeys::LevelCount, 0);
    // Scenes without a stage manager report no level start.
    _startPending = StageManager::instance != nullptr;
}

void AnalyticsEvents::Update() {
    ff::AnalyticsService& analytics = ff::Analytics();
    // Sent once collection is on: the start-up component switches it on a frame or so into the scene.
    if (_startPending && analytics.CollectionEnabled()) {
        _startPending = false;
        analytics.LogEvent("level_start", Where());
    }
    UiManager* ui = UiManager::instance;
    // Whichever panel shows first settles the outcome, once per component; if both are up, the win
    // is reported.
    if (ui && !_outcomeSent && (Shown(ui->winPanel) || Shown(ui->failPanel))) {
        _outcomeSent = true;
        std::vector<ff::AnalyticsParam> params = Where();
        params.push_back({"coins", static_cast<long long>(ui->coins)});
        params.push_back({"diamonds", static_cast<long long>(ui->diamonds)});
        analytics.LogEvent(Shown(ui->winPanel) ? "level_win" : "level_fail", params);
    }
    // The index moves on as each entry is read, so entries go out once and in order, even several
    // in one frame.
    while (s_purchasesSent < RunStats::purchases.size()) {
        const RunStats::Purchase& p = RunStats::purchases[s_purchasesSent++];
        analytics.LogEvent("purchase", {{"item", p.item},
                                        {"level", static_cast<long long>(p.level)},
                                        {"price", static_cast<double>(p.price)}});
    }
    while (s_multipliersSent < RunStats::multipliers.size()) {
        const RunStats::Multiplier& m = RunStats::multipliers[s_multipliersSent++];
        analytics.LogEvent("multiplier",
                           {{"factor", static_cast<long long>(m.factor)}, {"coinsAdded", m.coinsAdded}});
    }
}

}  // namespace fortfall
