/*
 * Checks that local analytics append each event to a file as one line of JSON while collection is
 * on, and drop events when the file cannot be written. The fixture supplies an empty folder, reads
 * the file back line by line and turns the callback of the dependency check into a plain return
 * value by running a frame.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../core/TestSupport.h"
#include "engine/analytics/LocalAnalytics.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

class LocalAnalyticsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        folder = fs::temp_directory_path() / ("fortfall-analytics-" + std::to_string(::getpid()));
        // The name holds only the process id, so every test in this process uses the same path and
        // must clear it first.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(folder);
    }
    std::vector<std::string> Lines(const fs::path& file) const {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The callback writes to a local variable, so it has to come within the one frame run here. If
    // it does not, "not called" stays in the list and a test that expects an empty one fails.
    std::vector<std::string> Missing(LocalAnalytics& a) {
        std::vector<std::string> missing{"not called"};
        a.CheckDependencies([&](std::vector<std::string> m) { missing = std::move(m); });
        Frames(1);
        return missing;
    }
    fs::path folder;
};

TEST_F(LocalAnalyticsTest, EventsAreOneJsonLineEachAndOnlyWhileCollectionIsOn) {
    LocalAnalytics analytics((folder / "analytics.jsonl").string());
    EXPECT_TRUE(Missing(analytics).empty());
    analytics.LogEvent("level_start", {{"level", 1LL}});
    EXPECT_FALSE(fs::exists(folder / "analytics.jsonl"));  // off until switched on
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("level_win", {{"level", 1LL}, {"coins", 250LL}});
    analytics.LogEvent("purchase",
                       {{"item", std::string("Shop\"Cannon\"\n")}, {"price", 1500.5}, {"owned", true}});
    analytics.SetCollectionEnabled(false);
    analytics.LogEvent("level_fail");
    auto lines = Lines(folder / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // The start and the end of the line are checked apart, which leaves the value of gameSeconds
    // between them open.
    EXPECT_EQ(lines[0].rfind("{\"event\":\"level_win\",\"gameSeconds\":", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(",\"level\":1,\"coins\":250}"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"item\":\"Shop\\\"Cannon\\\"\\n\",\"price\":1500.5,\"owned\":true}"),
              std::string::npos)
        << lines[1];
    // Four events were logged, but the two outside the switched-on stretch do not count.
    EXPECT_EQ(analytics.eventsWritten(), 2);
}

TEST_F(LocalAnalyticsTest, WithoutAWritableSaveFolderTheDependencyIsMissingAndEventsAreDropped) {
    LocalAnalytics none;
    EXPECT_EQ(Missing(none).size(), 1u);
    LocalAnalytics gone((folder / "no-such-folder" / "analytics.jsonl").string());
    EXPECT_EQ(Missing(gone).size(), 1u);
    gone.SetCollectionEnabled(true);
    // Capturing starts after the dependency check, so only what the two events log is counted.
    LogCapture log;
    gone.LogEvent("level_start");
    gone.LogEvent("level_win");
    EXPECT_EQ(log.Errors().size(), 1u);  // one line, not one per event
    EXPECT_EQ(gone.eventsWritten(), 0);
}

}  // namespace
}  // namespace ff
