// The analytics service: named events with a few parameters, kept only while collection is switched
// on. Nothing is collected until the game switches it on (after the player's consent).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ff {

struct AnalyticsParam {
    std::string name;
    std::variant<long long, double, bool, std::string> value;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // `done` runs later on the main loop with what the service lacks (empty: everything is there).
    virtual void CheckDependencies(std::function<void(std::vector<std::string> missing)> done) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    virtual bool CollectionEnabled() const = 0;
    // Dropped while collection is off.
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params = {}) = 0;
};

}  // namespace ff
