// Reports what the player does to the analytics service: a level started, won or lost, a shop purchase,
// a multiplied reward. It watches the scene's screens and the run's counters instead of asking the
// gameplay to call it, so the gameplay code stays as it is. Adverts shown are reported by the advert
// manager. One per scene, on the managers' object.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/analytics/Analytics.h"
#include "engine/core/Component.h"

namespace fortfall {

class AnalyticsEvents : public ff::Component {
    FF_COMPONENT(AnalyticsEvents)
public:
    void Start() override;
    void Update() override;

private:
    std::vector<ff::AnalyticsParam> Where() const;

    int _biome = 0;
    int _level = 0;
    bool _startPending = false;
    bool _outcomeSent = false;
    // Across scenes: how many of the run's purchases and multipliers were reported.
    inline static size_t s_purchasesSent = 0;
    inline static size_t s_multipliersSent = 0;
};

}  // namespace fortfall
