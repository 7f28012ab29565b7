// The diamond economy and the road through the biomes, played by the bot from a fresh save: diamonds won
// in battle build the home castle part by part, and the castle's fifth part sends PLAY to the next biome.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppRun.h"

namespace {

using fortfall::test::GameRun;

class RoadScenarioTest : public fortfall::test::AppRun {
protected:
    // The bot from the home scene, stopping as `until` says.
    GameRun Play(const std::string& until) {
        return Game("--headless --scene 0 --autoplay --autoplay-multiplier --autoplay-fill --seed 1 --seconds 3000 " + until +
                    " --prefs " + Prefs() + " --report " + Report());
    }
    static int Pref(const GameRun& r, const char* key, int missing = -1) {
        const auto& p = r.report["prefs"];
        return p.contains(key) ? p[key].get<int>() : missing;
    }
};

TEST_F(RoadScenarioTest, TheFirstCastleIsBuiltFromBattleDiamondsAndPlayThenLoadsTheNextBiome) {
    // Six won levels of biome 0 build part of its castle; the fill after each win spends every diamond.
    GameRun first = Play("--levels 6");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.report["outcome"], "win");
    int built = Pref(first, "Castle0", 0);
    EXPECT_GE(built, 2);
    EXPECT_LT(built, 5);
    EXPECT_EQ(Pref(first, "Biome", 0), 0);
    EXPECT_EQ(Pref(first, "CurrentCastle", 0), 0);
    EXPECT_EQ(Pref(first, "FillBase"), 1);  // the panel is due at the next home start
    EXPECT_GT(Pref(first, "TotalDiamond"), 0);
    for (const char* part : {"HC0GateOverlay", "HC0TowerLOverlay"}) EXPECT_EQ(Pref(first, part), 1) << part;
    // The battles storm the part being built: its damage is stored under the shared castle name.
    EXPECT_LT(Pref(first, ("Castle0" + std::to_string(built)).c_str(), 200), 200);

    // One level at a time from the home screen: each visit spends the last win's diamonds on the castle,
    // until the fifth part sends PLAY to biome 1's battle scene: a bot that never shops builds the castle
    // (3,900 diamonds) by the visit home after its tenth win, two passes of biome 0's five levels.
    GameRun next;
    int won = 6;
    while (won < 11) {
        next = Play("--until outcome");
        ASSERT_EQ(next.status, 0) << next.err;
        ASSERT_EQ(next.report["outcome"], "win");
        if (next.report["scene"] == 2) break;
        EXPECT_EQ(next.report["scene"], 1);
        EXPECT_LT(Pref(next, "Castle0"), 5);
        ++won;
    }
    ASSERT_EQ(next.report["scene"], 2) << "biome 1 not reached after " << won << " won levels";
    EXPECT_EQ(Pref(next, "Castle0"), 5);
    EXPECT_EQ(Pref(next, "HC0CrownOverlay"), 1);
    EXPECT_EQ(Pref(next, "Biome"), 1);
    EXPECT_EQ(Pref(next, "CurrentCastle"), 1);
    EXPECT_EQ(Pref(next, "LoadNextBiome"), 1);
    EXPECT_EQ(Pref(next, "LevelCount"), 1);  // biome 1's first level, won
    EXPECT_GE(Pref(next, "TotalDiamond"), 0);
}

// The home castle's part keys of a report: what a fill has built and paid for.
nlohmann::json CastleKeys(const GameRun& r) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : r.report["prefs"].items()) {
        if (key == "TotalDiamond" || key == "Castle0" || key.rfind("HC0", 0) == 0 || key.rfind("MoveValueHC0", 0) == 0) out[key] = value;
    }
    return out;
}

class FillCutShortTest : public RoadScenarioTest {
protected:
    // A save whose last win left 1,500 diamonds and the fill panel due.
    void SeedSave(const std::string& path) {
        ASSERT_EQ(std::system(("sqlite3 '" + path + "' \"CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NUMERIC NOT NULL); "
                               "INSERT INTO prefs VALUES('TotalDiamond', 'int', 1500); INSERT INTO prefs VALUES('FillBase', 'int', 1);\"").c_str()),
                  0);
    }
    // The bot at home: BUILD once the panel is open (1.5 s in), a tap to skip two seconds into the fill.
    GameRun Home(const std::string& prefs, const std::string& stop, const std::string& launcher = "", bool headless = true) {
        return Game(std::string(headless ? "--headless " : "") + "--scene 0 --autoplay --autoplay-fill --seed 1 " + stop +
                        " --prefs '" + prefs + "' --report " + Report(),
                    launcher);
    }
    // What the fill builds from that save when nothing cuts it short.
    nlohmann::json Uncut() {
        std::string whole = (dir / "whole.sqlite").string();
        SeedSave(whole);
        GameRun r = Home(whole, "--seconds 5");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.report["prefs"]["TotalDiamond"], 0);
        return CastleKeys(r);
    }
    // A fill stopped mid-way kept what it paid for and its panel: the next visit finishes it to the same
    // castle a fill never stopped builds.
    void ExpectResumedAsUncut(const GameRun& cut) {
        const auto& p = cut.report["prefs"];
        int left = p.value("TotalDiamond", -1);
        EXPECT_GT(left, 0);
        EXPECT_LT(left, 1500) << "the run ended before the fill began";
        EXPECT_EQ(p.value("FillBase", -1), 1);
        EXPECT_GT(p.value("MoveValueHC0GatePainter", 0.0), 0.0);
        GameRun resumed = Home(Prefs(), "--seconds 5");
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(CastleKeys(resumed), Uncut());
    }
};

TEST_F(FillCutShortTest, TheEndOfARunDuringAFillKeepsItsProgressAndOpensThePanelAgain) {
    SeedSave(Prefs());
    GameRun cut = Home(Prefs(), "--seconds 3");
    ASSERT_EQ(cut.status, 0) << cut.err;
    ExpectResumedAsUncut(cut);
}

TEST_F(FillCutShortTest, AWindowClosedBySigtermDuringAFillKeepsItsProgress) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the software GL driver keeps allocations the leak checker cannot attribute; the optimised build runs this";
#endif
    SeedSave(Prefs());
    // A window runs in real time: the signal goes as soon as the save shows the fill's first spend, well
    // before the bot would tap to skip it two seconds in.
    const std::string err = (dir / "stderr.txt").string();
    const std::string watch = "sqlite3 '" + Prefs() + "' \"SELECT value FROM prefs WHERE key='TotalDiamond'\" 2>/dev/null";
    const std::string cmd = "SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" + Cache() + "' '" + FORTFALL_APP_PATH +
                            "' --scene 0 --autoplay --autoplay-fill --seed 1 --seconds 100 --prefs '" + Prefs() + "' --report '" +
                            Report() + "' 2>'" + err + "' & game=$!; for i in $(seq 1 400); do v=$(" + watch +
                            "); if [ -n \"$v\" ] && [ \"$v\" -lt 1500 ]; then break; fi; sleep 0.05; done; kill -TERM $game; wait $game";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << cmd;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << Read(err);
    GameRun cut;
    std::ifstream in(Report());
    ASSERT_TRUE(in) << Read(err);
    cut.report = nlohmann::json::parse(in);
    ExpectResumedAsUncut(cut);
}

}  // namespace
