// Starts analytics in a scene: on creation it asks the analytics service to check its dependencies,
// logs one error line when some are missing, and then switches collection on, but only when the
// player has given consent (otherwise collection stays off).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace fortfall {

class AnalyticsStartup : public ff::Component {
    FF_COMPONENT(AnalyticsStartup)
public:
    void Awake() override;
    void OnDependencies(const std::vector<std::string>& missing);
};

}  // namespace fortfall
