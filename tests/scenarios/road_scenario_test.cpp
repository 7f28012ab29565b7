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
    // Eight won levels of biome 0 build most of its castle; the fill after each win spends every diamond.
    GameRun first = Play("--levels 8");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.report["outcome"], "win");
    int built = Pref(first, "Castle0", 0);
    EXPECT_GE(built, 3);
    EXPECT_LT(built, 5);
    EXPECT_EQ(Pref(first, "Biome", 0), 0);
    EXPECT_EQ(Pref(first, "CurrentCastle", 0), 0);
    EXPECT_EQ(Pref(first, "FillBase"), 1);  // the panel is due at the next home start
    EXPECT_GT(Pref(first, "TotalDiamond"), 0);
    for (const char* part : {"HC0GateOverlay", "HC0TowerLOverlay", "HC0TowerROverlay"}) EXPECT_EQ(Pref(first, part), 1) << part;
    // The battles storm the part being built: its damage is stored under the shared castle name.
    EXPECT_LT(Pref(first, ("Castle0" + std::to_string(built)).c_str(), 200), 200);

    // The next visit home finishes the castle; PLAY then opens biome 1's battle scene.
    GameRun second = Play("--until outcome");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.report["outcome"], "win");
    EXPECT_EQ(second.report["scene"], 2);
    EXPECT_EQ(Pref(second, "Castle0"), 5);
    EXPECT_EQ(Pref(second, "HC0CrownOverlay"), 1);
    EXPECT_EQ(Pref(second, "Biome"), 1);
    EXPECT_EQ(Pref(second, "CurrentCastle"), 1);
    EXPECT_EQ(Pref(second, "LoadNextBiome"), 1);
    EXPECT_EQ(Pref(second, "LevelCount"), 1);  // biome 1's first level, won
    EXPECT_GE(Pref(second, "TotalDiamond"), 0);
}

}  // namespace
