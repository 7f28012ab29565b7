// Recorded play: a window session under a real display, recorded with --record, played back headless with
// --input, gives the same run: the same frames, outcome, counters, sounds and save.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppRun.h"

namespace {

using fortfall::test::GameRun;

class RecordScenarioTest : public fortfall::test::AppRun {
protected:
    // The report without what depends on the machine: wall time, start-up time, frame and crowd wall
    // times, and the log lines that name the save's path or the audio device.
    static nlohmann::json Comparable(nlohmann::json report) {
        report.erase("wallSeconds");
        report.erase("startupMs");
        report.erase("frameWallMs");
        report.erase("crowdSeconds");
        nlohmann::json log = nlohmann::json::array();
        for (const auto& line : report["log"]) {
            std::string s = line.get<std::string>();
            if (s.rfind("prefs:", 0) != 0 && s.rfind("audio:", 0) != 0) log.push_back(s);
        }
        report["log"] = log;
        return report;
    }
};

TEST_F(RecordScenarioTest, AWindowSessionReplaysHeadlessToTheSameReport) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the software GL driver keeps allocations the leak checker cannot attribute; the optimised build runs this";
#endif
    // A player's session: hold, slide one way and the other, lift, fire again.
    std::ofstream(dir / "session.txt") << "1.0 down 270 300\n1.5 move 330 300\n2.5 move 180 300\n6.0 up\n6.5 down 100 300\n9.0 up\n";
    std::string recording = (dir / "recording.txt").string();
    GameRun window = Game("--scene 1 --seconds 10 --input " + (dir / "session.txt").string() + " --record " + recording +
                          " --prefs " + (dir / "window.sqlite").string() + " --report " + Report());
    ASSERT_EQ(window.status, 0) << window.err;
    nlohmann::json recorded = window.report;
    std::string script = Read(recording);
    EXPECT_NE(script.find("# seed 1"), std::string::npos);
    EXPECT_NE(script.find(" frame "), std::string::npos);
    EXPECT_NE(script.find(" down 270 300"), std::string::npos);

    GameRun replay = Game("--headless --scene 1 --seconds 10 --input " + recording + " --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_GT(recorded["agentsFired"].get<int>(), 0);
    EXPECT_EQ(Comparable(replay.report), Comparable(recorded));
}

}  // namespace

namespace {

TEST_F(RecordScenarioTest, ABotRunReplaysWithoutTheBotTapsIncluded) {
    // The bot's taps on the win panel are real touches, so the recording holds the claim too.
    std::string recording = (dir / "bot.txt").string();
    GameRun bot = Game("--headless --scene 1 --autoplay --autoplay-multiplier --until home --seconds 300 --record " + recording +
                       " --prefs " + (dir / "bot.sqlite").string() + " --report " + Report());
    ASSERT_EQ(bot.status, 0) << bot.err;
    ASSERT_EQ(bot.report["multiplier"].size(), 1u);
    nlohmann::json recorded = bot.report;
    // The replay starts where the recording did: a new install, whose advert pacing counts from zero.
    std::filesystem::remove(dir / "advertpacing.txt");
    GameRun replay = Game("--headless --scene 1 --until home --seconds 300 --input " + recording + " --prefs " + Prefs() +
                          " --report " + Report());
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(Comparable(replay.report), Comparable(recorded));
}

}  // namespace
