// The coin economy played through the headless app from a fresh save: the bot takes the multiplied reward
// of each win, buys the first item its coins cover at home and fights the next battle with it; the report
// and the store at exit must agree on every coin earned and spent.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "AppRun.h"

namespace {

namespace fs = std::filesystem;
using fortfall::test::GameRun;

class EconomyScenarioTest : public fortfall::test::AppRun {};

TEST_F(EconomyScenarioTest, BotChoicesNeedTheBotAndStopConditionsAreNamed) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {Case{"--headless --autoplay-multiplier", "--autoplay-multiplier needs --autoplay"},
                          Case{"--headless --autoplay-shop --until home", "--autoplay-shop needs --autoplay"},
                          Case{"--headless --autoplay --until sunset", "--until: \"sunset\" is not a stop condition (outcome or home)"}}) {
        GameRun r = Game(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\n" << r.err;
    }
}

// Wins pay about 100, 250 and 250 coins, times 2 to 5 with the bar: the 1200-coin cannon is within reach by
// the third visit home at the latest, and a fourth level is fought after it.
TEST_F(EconomyScenarioTest, MultipliedWinsBuyTheRapidCannonAndTheNextBattleFiresIt) {
    GameRun r = Game("--headless --scene 1 --autoplay --autoplay-multiplier --autoplay-shop --levels 4 --seconds 900 --seed 1 --prefs " +
                     Prefs() + " --stats " + Stats() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.err;

    std::vector<bool> won;
    std::istringstream stats(Read(Stats()));
    for (std::string line; std::getline(stats, line);) won.push_back(line.find(" win ") != std::string::npos);
    ASSERT_EQ(won.size(), 4u) << "the run ended before four levels finished: " << rep.dump(1).substr(0, 2000);
    int wins = static_cast<int>(std::count(won.begin(), won.end(), true));
    ASSERT_GE(wins, 3);

    // Every win was claimed once, and each claim adds the level's coins x (factor - 1) on top of the win.
    const auto& claims = rep["multiplier"];
    ASSERT_EQ(static_cast<int>(claims.size()), wins) << claims.dump();
    double levelCoins = 0.0;
    double added = 0.0;
    for (const auto& m : claims) {
        int factor = m["factor"];
        long long coins = m["coinsAdded"];
        EXPECT_GE(factor, 2) << m.dump();
        EXPECT_LE(factor, 5) << m.dump();
        ASSERT_GT(coins, 0) << m.dump();
        EXPECT_EQ(coins % (factor - 1), 0) << m.dump();
        levelCoins += static_cast<double>(coins / (factor - 1));
        added += static_cast<double>(coins);
    }
    if (won.back()) {
        int factor = claims.back()["factor"];
        EXPECT_EQ(claims.back()["coinsAdded"].get<long long>(), rep["coins"].get<long long>() * (factor - 1)) << claims.dump();
    }

    const auto& shop = rep["shop"];
    ASSERT_GE(shop.size(), 1u) << "no purchase; coins at exit " << rep["prefs"].value("TotalCoin", -1.0) << ", claims " << claims.dump();
    EXPECT_EQ(shop[0]["item"], "ShopCannonRapid");
    EXPECT_EQ(shop[0]["level"], 1);
    EXPECT_EQ(shop[0]["price"].get<double>(), 1200.0);
    double spent = 0.0;
    for (const auto& p : shop) spent += p["price"].get<double>();

    // The store at exit: what was won, multiplied and spent, to the coin; the cannon bought and selected.
    const auto& prefs = rep["prefs"];
    EXPECT_EQ(prefs["TotalCoin"].get<double>(), levelCoins + added - spent) << claims.dump() << shop.dump();
    EXPECT_EQ(prefs["Cannon"], 1);
    EXPECT_EQ(prefs["ShopCannonRapidMyLevel"], 1);
    EXPECT_GT(rep["cannonShots"].value("CannonRapid", 0), 0) << rep["cannonShots"].dump();
}

}  // namespace
