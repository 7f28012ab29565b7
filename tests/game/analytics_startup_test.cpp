// Analytics in a battle: switched on only with consent, and then one line per level start, outcome,
// purchase and multiplied reward.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BattleFixture.h"
#include "engine/analytics/LocalAnalytics.h"
#include "engine/services/PlatformServices.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/AnalyticsStartup.h"

namespace fortfall {
namespace {

namespace fs = std::filesystem;

// Subclasses change one condition each by overriding Consent() or EventsFile(); Prepare() reads
// both, so the rest of the setup stays shared.
class AnalyticsTest : public test::BattleFixture {
protected:
    // Consent given (the local panel accepted) and an events file, unless a test says otherwise.
    virtual bool Consent() const { return true; }
    virtual bool EventsFile() const { return true; }

    void Prepare() override {
        // The process id keeps test processes running at the same time off each other's file.
        // Tests within one process share the name, hence the removal before and after each.
        file =
            fs::temp_directory_path() / ("fortfall-analytics-game-" + std::to_string(::getpid()) + ".jsonl");
        fs::remove(file);
        prefs.SetInt("Consent", Consent() ? 1 : 0);
        ff::InstallConsent(nullptr);
        // An empty path stands for having no events file; the analytics object is still installed.
        ff::InstallAnalytics(
            std::make_unique<ff::LocalAnalytics>(EventsFile() ? file.string() : std::string()));
        managers->AddComponent<AnalyticsStartup>();
        managers->AddComponent<AnalyticsEvents>();
    }
    // The battle is torn down while the analytics object is still installed, and the file goes
    // last, after the object that was given its path.
    void TearDown() override {
        BattleFixture::TearDown();
        ff::InstallAnalytics(nullptr);
        fs::remove(file);
    }
    // Returns the event names in file order, or an empty list if the file doesn't exist. Each line
    // must hold the event key: the 9 is the length of "event":" with its quotes, so
    // "event":"level_win" yields level_win.
    std::vector<std::string> Events() const {
        std::ifstream in(file);
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);) {
            size_t start = line.find("\"event\":\"") + 9;
            names.push_back(line.substr(start, line.find('"', start) - start));
        }
        return names;
    }

    fs::path file;
};

class AnalyticsWithoutConsentTest : public AnalyticsTest {
    bool Consent() const override { return false; }
};

class AnalyticsWithoutSaveFolderTest : public AnalyticsTest {
    bool EventsFile() const override { return false; }
};

TEST_F(AnalyticsTest, WithConsentEveryStepOfTheBattleIsOneLine) {
    Frames(2);
    EXPECT_TRUE(ff::Analytics().CollectionEnabled());
    // The entry goes straight into the run's statistics; the frame after it lets the purchase be
    // logged before the win, which fixes the order expected below.
    RunStats::purchases.push_back({"ShopCannonRapid", 1, 1500.0f});
    Frames(1);
    player->LevelWin();
    Frames(1);
    RunStats::multipliers.push_back({3, 200});
    Frames(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"level_start", "purchase", "level_win", "multiplier"}));
    std::ifstream in(file);
    std::string start, purchase, win;
    std::getline(in, start);
    std::getline(in, purchase);
    std::getline(in, win);
    EXPECT_NE(win.find("\"biome\":0,\"level\":0"), std::string::npos)
        << win;  // the level played, not the next
    EXPECT_NE(purchase.find("\"item\":\"ShopCannonRapid\""), std::string::npos) << purchase;
}

TEST_F(AnalyticsWithoutConsentTest, NothingIsCollected) {
    ff::LogCapture log;
    Frames(2);
    EXPECT_FALSE(ff::Analytics().CollectionEnabled());
    player->LevelWin();
    Frames(2);
    // Prepare() removed any earlier file, so one found here would have been written during this
    // test.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(AnalyticsWithoutSaveFolderTest, AMissingDependencyIsOneErrorLineAndTheBattleGoesOn) {
    ff::LogCapture log;
    Frames(2);
    // Fatal on a mismatch, because the next line indexes the first error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Analytics: could not resolve all dependencies"), std::string::npos);
    EXPECT_TRUE(ff::Analytics().CollectionEnabled());
    player->LevelWin();
    Frames(2);
    EXPECT_TRUE(ui->winPanel->activeSelf());
}

}  // namespace
}  // namespace fortfall
