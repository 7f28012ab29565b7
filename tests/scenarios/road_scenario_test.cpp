// The diamond economy and the road through the biomes, played by the bot from a fresh save: diamonds won
// in battle build the home castle part by part, and the castle's fifth part sends PLAY to the next biome.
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
    // until the fifth part sends PLAY to biome 1's battle scene. Within two passes of biome 0's five levels.
    GameRun next;
    int won = 6;
    while (won < 10) {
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

}  // namespace
