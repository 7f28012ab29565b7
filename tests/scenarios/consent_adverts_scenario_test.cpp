// The consent gate, the adverts and analytics through the headless app: a fresh save starts at the
// consent scene, and what the player (an input script or the bot) does there decides what follows.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppRun.h"
#include "tests/support/ScopedEnv.h"

namespace {

using fortfall::test::GameRun;

// An environment variable for the child processes of one test.
using fortfall::test::ScopedEnv;

class ConsentAdvertsScenarioTest : public fortfall::test::AppRun {
protected:
    bool Logged(const GameRun& r, const std::string& line) const {
        for (const auto& l : r.report["log"]) {
            if (l == line) return true;
        }
        return false;
    }
    std::vector<std::string> Events() const {
        std::ifstream in(dir / "analytics.jsonl");
        std::vector<std::string> names;
        for (std::string line; std::getline(in, line);) {
            size_t start = line.find("\"event\":\"") + 9;
            names.push_back(line.substr(start, line.find('"', start) - start));
        }
        return names;
    }
};

TEST_F(ConsentAdvertsScenarioTest, AFreshSaveStartsAtTheConsentSceneAndAcceptingThePanelLeadsHome) {
    ScopedEnv offline("FORTFALL_REACHABILITY", "0");
    GameRun waiting = Game("--headless --seconds 2 --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(waiting.status, 0) << waiting.err;
    EXPECT_EQ(waiting.report["scene"], 6);  // the panel waits for the player
    EXPECT_FALSE(waiting.report["prefs"].contains("Consent"));

    // ACCEPT, in the middle of the 540 x 960 window, 85 pixels below its centre.
    std::ofstream(dir / "accept.txt") << "0.5 down 270 395\n0.55 up\n";
    GameRun r = Game("--headless --seconds 2 --input " + (dir / "accept.txt").string() + " --prefs " +
                     Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.report["scene"], 0);
    EXPECT_EQ(r.report["prefs"]["Consent"], 1);
    EXPECT_TRUE(Logged(r, "Button 'AcceptButton' clicked"));
    EXPECT_TRUE(r.err.empty()) << r.err;

    // Accepted once: the next start passes the gate by itself; --scene still goes straight to a scene.
    GameRun again = Game("--headless --seconds 1 --prefs " + Prefs() + " --report " + Report());
    EXPECT_EQ(again.report["scene"], 0);
    GameRun direct = Game("--headless --scene 1 --seconds 1 --prefs " + Prefs() + " --report " + Report());
    EXPECT_EQ(direct.report["scene"], 1);
}

TEST_F(ConsentAdvertsScenarioTest, TheBotConsentsOnTheServicesOwnForm) {
    ScopedEnv online("FORTFALL_REACHABILITY", "2");
    GameRun r = Game("--headless --autoplay --seconds 2.5 --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.report["scene"], 0);
    EXPECT_TRUE(Logged(r, "loaded"));
    EXPECT_TRUE(Logged(r, "3"));
    EXPECT_TRUE(Logged(r, "Button 'ConsentButton' clicked"));
    EXPECT_EQ(Read(dir / "consent.txt"), "status 3\npersonalised 1\n");
    EXPECT_FALSE(r.report["prefs"].contains("Consent"));  // the service's status is not a game key
}

TEST_F(ConsentAdvertsScenarioTest, AWonLevelWithTheMultiplierShowsOneInterstitial) {
    ScopedEnv noGrace("FORTFALL_ADS_GRACESECONDS", "0");
    GameRun r =
        Game("--headless --scene 1 --autoplay --autoplay-multiplier --until home --seconds 200 --prefs " +
             Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.report["outcome"], "win");
    const auto& ads = r.report["adverts"];
    EXPECT_EQ(ads["shown"], 1);
    EXPECT_EQ(ads["failed"], 0);
    EXPECT_EQ(ads["rewarded"], 0);
    EXPECT_EQ(ads["banners"], 1);
    EXPECT_TRUE(Logged(r, "1.1"));
    EXPECT_TRUE(Logged(r, "Interstitial ad full screen content opened."));
    EXPECT_EQ(r.report["multiplier"].size(), 1u);
    // The gate was skipped: no consent, so no analytics.
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
}

TEST_F(ConsentAdvertsScenarioTest, ConsentGivenElsewhereSwitchesAnalyticsOnForTheWholeRoad) {
    ScopedEnv online("FORTFALL_REACHABILITY", "2");
    std::ofstream(dir / "services.cfg") << "consent.update = obtained\nads.seconds = fast\n";
    GameRun r = Game("--headless --autoplay --until outcome --seconds 200 --prefs " + Prefs() + " --report " +
                     Report());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.report["outcome"], "win");
    EXPECT_EQ(Lines(r.err), 1) << r.err;  // the bad setting, and nothing else
    EXPECT_NE(r.err.find("ads.seconds = \"fast\""), std::string::npos) << r.err;
    EXPECT_FALSE(Logged(r, "loaded"));  // no form: the update found the consent
    std::vector<std::string> events = Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "level_start");
    EXPECT_EQ(events.back(), "level_win");
}

}  // namespace

namespace {

// The stats file's game seconds at the end of each finished level.
std::vector<double> LevelEnds(const std::string& stats) {
    std::vector<double> ends;
    std::istringstream in(stats);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(" game ");
        if (at != std::string::npos) ends.push_back(std::stod(line.substr(at + 6)));
    }
    return ends;
}

TEST_F(ConsentAdvertsScenarioTest, ANewInstallSeesNoInterstitialForItsFirstMinutesThenOneEveryNinetySecondsAtMost) {
    // A fresh save's first ten levels, the reward claimed every time: an interstitial is asked for at every
    // PLAY and every claim.
    GameRun r = Game("--headless --scene 0 --autoplay --autoplay-multiplier --levels 10 --seconds 3000 --prefs " +
                     Prefs() + " --stats " + Stats() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<double> ends = LevelEnds(Read(Stats()));
    ASSERT_EQ(ends.size(), 10u);
    EXPECT_EQ(r.report["multiplier"].size(), 10u);
    std::vector<double> shown = r.report["adverts"]["shownAt"].get<std::vector<double>>();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_GT(shown.front(), ends[1]) << "the first two won levels show none";
    EXPECT_GE(shown.front(), 180.0);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], 90.0 - 0.1) << i;
    EXPECT_LE(static_cast<double>(shown.size()), r.report["gameSeconds"].get<double>() / 90.0);
    // The play time is the advert service's own, beside the save, never a game key.
    std::string pacing = Read(dir / "advertpacing.txt");
    EXPECT_NE(pacing.find("playSeconds 6"), std::string::npos) << pacing;
    for (const auto& [key, value] : r.report["prefs"].items()) {
        EXPECT_EQ(key.find("Advert"), std::string::npos) << key;
        (void)value;
    }
}

TEST_F(ConsentAdvertsScenarioTest, NothingMovesUnderAnAdvertTheLevelPlaysOutTheSameLater) {
    // A save past the first minutes of play; the bot presses PLAY at home, the interstitial comes up before
    // the battle loads, and the battle waits under it.
    auto play = [&](const char* fill) {
        std::filesystem::remove(Prefs());
        std::ofstream(dir / "advertpacing.txt") << "playSeconds 500\nlastInterstitial -1\n";
        ScopedEnv a("FORTFALL_ADS_A_FILL", fill);
        ScopedEnv b("FORTFALL_ADS_B_FILL", fill);
        ScopedEnv quick("FORTFALL_ADS_SECONDS", "0.2");
        GameRun r = Game("--headless --scene 0 --autoplay --until outcome --seconds 300 --prefs " + Prefs() + " --report " +
                         Report());
        EXPECT_EQ(r.status, 0) << r.err;
        return r.report;
    };
    nlohmann::json none = play("0");
    nlohmann::json advert = play("1");
    ASSERT_EQ(none["adverts"]["shown"], 0);
    ASSERT_EQ(advert["adverts"]["shown"], 1);
    const long long advertFrames = 3 * 60;  // ads.interstitialSeconds at 60 frames a second
    EXPECT_GE(advert["frames"].get<long long>(), none["frames"].get<long long>() + advertFrames);
    EXPECT_NEAR(advert["pausedSeconds"].get<double>(), 3.0, 0.05);
    EXPECT_NEAR(advert["gameSeconds"].get<double>() - advert["pausedSeconds"].get<double>(),
                none["gameSeconds"].get<double>(), 1e-6);
    for (const char* same : {"outcome", "coins", "diamonds", "agentsFired", "peakAgents", "fortsFallen",
                             "castlePartsCaptured", "cannonShots", "sounds", "haptics"}) {
        EXPECT_EQ(advert[same], none[same]) << same;
    }
    EXPECT_EQ(advert["outcome"], "win");
}

}  // namespace
