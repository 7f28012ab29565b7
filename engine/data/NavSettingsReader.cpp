/*
 * Claims the three navigation keys of a scene's settings, checks each number against its limits
 * and stores it in the scene's NavSettings. Any other key gets false back, so the caller can offer
 * it to another reader; a bad value throws instead of returning false.
 */
#include "engine/data/SettingsReaders.h"
#include "engine/nav/NavTypes.h"

namespace ff::scenejson {

bool ReadNavSetting(SceneSettings& settings, const std::string& key, const Json& v, const Where& w) {
    if (key == "crowdCapacity") {
        settings.Get<NavSettings>().crowdCapacity = static_cast<int>(
            ReadInteger(v, w, NavSettingLimits::kMinCrowdCapacity, NavSettingLimits::kMaxCrowdCapacity));
    } else if (key == "navCellSize") {
        settings.Get<NavSettings>().cellSize = ReadFloatIn(v, w, NavSettingLimits::kMinCellSize,
                                                           NavSettingLimits::kMaxCellSize, "a cell size in metres");
    } else if (key == "navAgentRadius") {
        settings.Get<NavSettings>().agentRadius =
            ReadFloatIn(v, w, 0.0f, NavSettingLimits::kMaxAgentRadius, "an agent radius in metres");
    } else {
        return false;
    }
    return true;
}

}  // namespace ff::scenejson
