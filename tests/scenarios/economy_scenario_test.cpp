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

// Wins pay about 100, 250 and 250 coins, times 2 to 5 with the bar: the 300-coin cannon, the cheapest item,
// is within reach by the second visit home at the latest, and later levels are fought with it.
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
    EXPECT_EQ(shop[0]["price"].get<double>(), 300.0);
    double spent = 0.0;
    for (const auto& p : shop) spent += p["price"].get<double>();

    // The store at exit: what was won, multiplied and spent, to the coin; the cannon bought and selected.
    const auto& prefs = rep["prefs"];
    EXPECT_EQ(prefs["TotalCoin"].get<double>(), levelCoins + added - spent) << claims.dump() << shop.dump();
    // The cannon in use is the last one bought (the bot buys the cheapest new item at each visit).
    const std::vector<std::string> cannons = {"ShopCannonRegular", "ShopCannonRapid", "ShopCannonShotgun", "ShopCannonLucky",
                                              "ShopCannonBigBertha", "ShopCannonTriple"};
    int lastCannon = 0;
    for (const auto& p : shop) {
        auto it = std::find(cannons.begin(), cannons.end(), p["item"].get<std::string>());
        if (it != cannons.end()) lastCannon = static_cast<int>(it - cannons.begin());
    }
    EXPECT_EQ(prefs["Cannon"], lastCannon);
    EXPECT_EQ(prefs["ShopCannonRapidMyLevel"], 1);
    EXPECT_GT(rep["cannonShots"].value("CannonRapid", 0), 0) << rep["cannonShots"].dump();
}

// The goal of a new player's first two wins, without the multiplier: the first castle part is built and
// the shop has something the coins buy.
TEST_F(EconomyScenarioTest, TwoWonLevelsFromAFreshSaveBuildTheFirstCastlePartAndBuyAnItem) {
    GameRun two = Game("--headless --scene 0 --autoplay --autoplay-fill --levels 2 --seconds 900 --seed 1 --prefs " + Prefs() +
                       " --stats " + Stats() + " --report " + Report());
    ASSERT_EQ(two.status, 0) << two.err;
    std::string stats = Read(Stats());
    ASSERT_EQ(Lines(stats), 2) << stats;
    ASSERT_EQ(stats.find(" fail "), std::string::npos) << stats;
    EXPECT_TRUE(two.report["multiplier"].empty());
    // Home after the second win: the fill spends its diamonds, then the bot shops.
    GameRun home = Game("--headless --scene 0 --autoplay --autoplay-fill --autoplay-shop --seconds 8 --seed 1 --prefs " + Prefs() +
                        " --report " + Report());
    ASSERT_EQ(home.status, 0) << home.err;
    EXPECT_GE(home.report["prefs"].value("Castle0", 0), 1);
    EXPECT_EQ(home.report["shop"].size(), 1u) << home.report["prefs"].dump();
}

}  // namespace
