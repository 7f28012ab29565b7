// Analytics that stay on this machine: each event is one JSON line appended to a file in the save folder
// (analytics.jsonl), written as it happens:
//     {"event":"level_win","gameSeconds":31.2,"time":"2024-05-01T10:00:00Z","biome":0,"level":3}
// Its one dependency is that file: without a save folder, or when the file cannot be written, events are
// dropped (one error line) and the game goes on. Only a regular file is appended to, and a symbolic link
// only when it leads to a file inside the save folder.
#pragma once

#include <memory>
#include <string>

#include "engine/analytics/Analytics.h"

namespace ff {

class LocalAnalytics final : public AnalyticsService {
public:
    // An empty path: no file, every event is dropped.
    explicit LocalAnalytics(std::string eventsFile = {});
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    void CheckDependencies(std::function<void(std::vector<std::string>)> done) override;
    void SetCollectionEnabled(bool enabled) override { _enabled = enabled; }
    bool CollectionEnabled() const override { return _enabled; }
    void LogEvent(std::string_view name, const std::vector<AnalyticsParam>& params = {}) override;

    const std::string& eventsFile() const { return _path; }
    int eventsWritten() const { return _written; }

    // One JSON object on one line (no newline), strings escaped.
    static std::string EventLine(std::string_view name, const std::vector<AnalyticsParam>& params,
                                 double gameSeconds, const std::string& utcTime);

private:
    std::vector<std::string> Missing() const;

    std::string _path;
    bool _enabled = false;
    bool _reportedWriteFailure = false;
    int _written = 0;
    int _fd = -1;  // the events file, opened at the first event
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace ff
