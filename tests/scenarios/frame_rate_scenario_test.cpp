// The game steps at 60 a second whatever the frame rate: the bot's level plays out the same, to the
// frame of every event, at 15, 30, 60 and 120 frames a second (tools/frame_rates.py plays every level so).
#include <string>

#include "AppRun.h"

namespace {

using fortfall::test::GameRun;

class FrameRateScenarioTest : public fortfall::test::AppRun {
protected:
    // The report without the frame count and what the machine's speed or the save's path decide.
    static nlohmann::json Play(const nlohmann::json& report) {
        nlohmann::json r = report;
        for (const char* key : {"frames", "wallSeconds", "startupMs", "frameWallMs", "crowdSeconds"})
            r.erase(key);
        nlohmann::json log = nlohmann::json::array();
        for (const auto& line : r["log"]) {
            if (line.get<std::string>().rfind("prefs:", 0) != 0) log.push_back(line);
        }
        r["log"] = log;
        return r;
    }
};

TEST_F(FrameRateScenarioTest, TheBotsLevelIsTheSameAtEveryFrameRate) {
    nlohmann::json at60;
    for (int fps : {60, 15, 30, 120}) {
        std::filesystem::remove(Prefs());
        GameRun r = Game("--headless --scene 1 --autoplay --until outcome --seconds 200 --fps " +
                         std::to_string(fps) + " --prefs " + Prefs() + " --report " + Report());
        ASSERT_EQ(r.status, 0) << fps << " fps: " << r.err;
        ASSERT_EQ(r.report["outcome"], "win") << fps << " fps";
        EXPECT_EQ(r.report["droppedSeconds"], 0.0) << fps << " fps";
        EXPECT_EQ(r.report["steps"].get<long long>(),
                  std::llround(r.report["gameSeconds"].get<double>() * 60.0))
            << fps << " fps";
        if (fps == 60) {
            EXPECT_EQ(r.report["frames"], r.report["steps"]);
            at60 = Play(r.report);
            continue;
        }
        EXPECT_EQ(Play(r.report), at60) << fps << " fps";
    }
}

TEST_F(FrameRateScenarioTest, BelowTenFramesASecondTheGameSlowsInsteadOfLeaping) {
    GameRun r = Game("--headless --scene 1 --seconds 3 --fps 5 --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    // Each 0.2 s frame takes 0.1 s of game time: 30 frames for 3 s, and 3 s left out.
    EXPECT_EQ(r.report["frames"], 30);
    EXPECT_EQ(r.report["steps"], 180);
    EXPECT_NEAR(r.report["droppedSeconds"].get<double>(), 3.0, 1e-6);
}

}  // namespace
