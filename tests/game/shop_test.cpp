// The shop and the win panel's multiplier: purchases against the stored total, selections that survive a
// reload, stored values out of range, the unlock step, the bar's lit sequence and the reward it pays.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/ShopItemScript.h"
#include "game/economy/ShopManager.h"
#include "game/economy/ShopUnlocks.h"
#include "game/flow/GameManager.h"
#include "game/flow/RunStats.h"
#include "game/presentation/CoinAnimation.h"
#include "game/ui/UiManager.h"
#include "tests/game/TransactionLedger.h"

namespace fortfall {
namespace {

// Lines of the debug log or error lines that contain `text`.
int Mentions(const ff::LogCapture& log, std::string_view text) {
    // A line counts once however often it holds the text, so an expected 1 means the message was
    // logged in a single line.
    int n = 0;
    for (const auto* lines : {&log.Lines(), &log.Errors()}) {
        for (const std::string& line : *lines) n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp is also called from inside test bodies, once without a TearDown before it. The old
        // engine state must go before the assignment below destroys the store it was using.
        ff::Engine::Get().Shutdown();
        store = std::make_unique<ff::MemoryPreferenceStore>();
        // Only a bare pointer is handed over and the fixture keeps ownership, so TearDown has to
        // uninstall it before the store dies.
        ff::Prefs::Install(store.get());
        ff::GlobalInput() = ff::InputState();
        // These records are static and outlive a test; without the reset, the checks for exactly
        // one purchase or one multiplier would count earlier ones.
        RunStats::Reset();
        // Scene loads land in empty scenes of the asked build index, so a test can see where the game went.
        std::vector<ff::SceneEntry> list(4);
        for (size_t i = 0; i < list.size(); ++i) list[i].name = "Scene" + std::to_string(i);
        ff::Engine::Get().SetSceneList(list);
        ff::Engine::Get().SetSceneLoader([](const ff::SceneEntry& e, int index, std::string&) {
            return std::make_unique<ff::Scene>(e.name, index);
        });
    }
    void TearDown() override {
        // Shut down first, while the store is still installed, so that scene teardown never runs
        // without one.
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(nullptr);
    }

    // The managers a shop talks to, in a scene of `buildIndex` (0 home, 1 a battle).
    void Build(int buildIndex) {
        auto s = std::make_unique<ff::Scene>("Shop", buildIndex);
        // The bare pointer is kept because Wake moves `owned` into the engine, while Make and the
        // tests still need to reach the scene.
        scene = s.get();
        owned = std::move(s);
        managers = Make("Managers");
        managers->AddComponent<GameManager>();
        ui = managers->AddComponent<UiManager>();
        ui->totalCoinText = Make("TotalCoins")->AddComponent<ff::Text>();
        ui->coinsWinScreen = Make("CoinsWon")->AddComponent<ff::Text>();
        ui->noMoneyTemplate = scene->CreateTemplateObject("NoMoney");
        ui->parentCanvas = Make("Canvas");
        ui->loadingScreen = Make("Loading");  // the totals are shown by the loading step
        shop = managers->AddComponent<ShopManager>();
        auto* coins = managers->AddComponent<CoinAnimation>();
        coins->coinTemplate = scene->CreateTemplateObject("Coin");
        coins->CoinBar = Make("CoinBar");
        coins->parentCanvas = ui->parentCanvas;
    }
    // Ownership passes to the engine and `owned` is left empty, so this is called once per Build,
    // after the items have been added.
    void Wake() { ff::Engine::Get().SetActiveScene(std::move(owned)); }

    ShopItemScript* Item(const char* name, ITEM_TYPE type, int id, std::vector<float> prices, int levels = 3,
                         bool starter = false) {
        ff::GameObject* go = Make(name);
        auto* item = go->AddComponent<ShopItemScript>();
        item->itemType = type;
        item->shopId = id;
        item->allPrices = std::move(prices);
        item->totalLevels = levels;
        item->preUnlocked = starter;
        item->button = go->AddComponent<ff::Button>();
        auto child = [&](const char* n, bool on) {
            ff::GameObject* c = Make(n, &go->transform());
            c->SetActive(on);
            return c;
        };
        item->selected = child("Selected", false);
        item->owned = child("Owned", false);
        item->lockImg = child("Lock", true);
        item->forSale = child("ForSale", true);
        item->jumpPos = child("JumpPos", true);
        item->upgradeButton = child("Upgrade", false);
        item->priceText = child("Price", true)->AddComponent<ff::Text>();
        item->levelText = child("Level", true)->AddComponent<ff::Text>();
        item->upgradePriceText = child("UpgradePrice", true)->AddComponent<ff::Text>();
        item->descriptionText = child("Info", true)->AddComponent<ff::Text>();
        item->nextText = child("Next", true)->AddComponent<ff::Text>();
        item->forSale->AddComponent<ff::Image>()->color = kTag;
        item->upgradeButton->AddComponent<ff::Image>()->color = kTag;
        item->description = std::string(name) + " does this";
        std::vector<ff::Ref<ShopItemScript>>& list =
            type == ITEM_TYPE::CANNON ? shop->cannonButtons : type == ITEM_TYPE::CHAMPION ? shop->championButtons : shop->mobButtons;
        list.emplace_back(item);
        return item;
    }
    // A home shop of two cannons and one mob each.
    void HomeShop() {
        Build(0);
        starter = Item("ShopCannonRegular", ITEM_TYPE::CANNON, 0, {0, 1000, 2500}, 3, true);
        rapid = Item("ShopCannonRapid", ITEM_TYPE::CANNON, 1, {1500, 1200, 2300});
        mob = Item("ShopMobBlue", ITEM_TYPE::MOB, 0, {0, 1000, 2500}, 3, true);
    }

    void Frame() {
        // The step is fixed, so frame counts stand for times: 30 frames are half a second and 120
        // are two seconds.
        ff::Engine::Get().Tick(1.0 / 60.0);
        ff::GlobalInput().BeginFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    ff::GameObject* Make(const char* name, ff::Transform* parent = nullptr) { return scene->CreateGameObject(name, parent); }
    int Toasts() const {
        int n = 0;
        // Notices are recognised by the template's name, which their copies under the canvas
        // carry.
        for (ff::Transform* c : ui->parentCanvas->transform().children()) n += c->gameObject().name == "NoMoney" ? 1 : 0;
        return n;
    }
    // The fallback of -1 keeps a total that was never written apart from a real total of 0.
    float StoredCoins() { return prefs().GetFloat("TotalCoin", -1.0f); }

    static constexpr ff::Color kTag{0.2f, 0.7f, 0.35f, 1.0f};
    std::unique_ptr<ff::MemoryPreferenceStore> store;
    // Looked up on each call rather than held as a reference, because SetUp replaces the store.
    ff::PreferenceStore& prefs() { return *store; }
    std::unique_ptr<ff::Scene> owned;
    ff::Scene* scene = nullptr;
    ff::GameObject* managers = nullptr;
    UiManager* ui = nullptr;
    ShopManager* shop = nullptr;
    ShopItemScript* starter = nullptr;
    ShopItemScript* rapid = nullptr;
    ShopItemScript* mob = nullptr;
};

TEST(ShopPriceTest, PricesReadInThousands) {
    struct Case {
        float price;
        const char* want;
    };
    // The price is divided by 1000 without rounding to a fixed number of places, and trailing
    // zeros are dropped: 12345 keeps all three decimals, 2000 has none.
    for (const Case& c : {Case{1500, "1.5K"}, Case{250, "0.25K"}, Case{2000, "2K"}, Case{0, "0K"}, Case{12345, "12.345K"}}) {
        EXPECT_EQ(ShopItemScript::FormatPrice(c.price), c.want) << c.price;
    }
}

TEST_F(ShopTest, ABuyNeedsTheWholePriceAndIsStoredAtTheTap) {
    struct Case {
        float coins;
        bool buys;
    };
    for (const Case& c : {Case{1500, true}, Case{1499, false}, Case{1499.9f, false}}) {
        SetUp();
        prefs().SetFloat("TotalCoin", c.coins);
        HomeShop();
        Wake();
        Frame();
        EXPECT_EQ(rapid->priceText->text, "1.5K");
        {
            test::TransactionLedger ledger(prefs());
            rapid->SelectItem();
            // A purchase is one event to the player: the coins, the item and the selection land together.
            if (c.buys) {
                ASSERT_EQ(ledger.entries.size(), 1u);
                EXPECT_TRUE(ledger.entries[0].transaction);
                EXPECT_EQ(ledger.entries[0].keys, (std::set<std::string>{"Cannon", "ShopCannonRapidMyLevel",
                                                                         "ShopCannonRapidUnlockValue", "TotalCoin"}));
            } else {
                EXPECT_TRUE(ledger.entries.empty());
            }
        }
        if (c.buys) {
            EXPECT_FLOAT_EQ(StoredCoins(), c.coins - 1500) << c.coins;
            EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), 1);
            EXPECT_EQ(prefs().GetInt("Cannon", -1), 1);
            EXPECT_TRUE(rapid->selected->activeSelf());
            EXPECT_EQ(Toasts(), 0);
            ASSERT_EQ(RunStats::purchases.size(), 1u);
            EXPECT_EQ(RunStats::purchases[0].item, "ShopCannonRapid");
            EXPECT_EQ(RunStats::purchases[0].level, 1);
        } else {
            EXPECT_FLOAT_EQ(StoredCoins(), c.coins) << c.coins;
            EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), -1);
            EXPECT_EQ(prefs().GetInt("Cannon", -1), -1);
            EXPECT_FALSE(rapid->selected->activeSelf());
            EXPECT_EQ(Toasts(), 1);
            EXPECT_TRUE(RunStats::purchases.empty());
        }
        TearDown();
    }
}

TEST_F(ShopTest, OverlappingCountDownsNeverLeaveAWrongTotal) {
    // The sums run 5000 - 1500 = 3500 for the buy, - 1000 = 2500 for the starter's level 2, and -
    // 2500 = 0 for its level 3.
    prefs().SetFloat("TotalCoin", 5000);
    HomeShop();
    Wake();
    Frame();
    EXPECT_EQ(ui->totalCoinText->text, "5,000");
    rapid->SelectItem();
    EXPECT_FLOAT_EQ(StoredCoins(), 3500);
    Frames(30);
    std::string midway = ui->totalCoinText->text;
    // The label is neither at the start nor at the end, which proves the first count-down is still
    // running when the second purchase is made.
    EXPECT_NE(midway, "5,000");
    EXPECT_NE(midway, "3,500");
    // A second purchase during the first count-down: checked against, and taken from, the true total.
    starter->UpgradeItem();
    EXPECT_FLOAT_EQ(StoredCoins(), 2500);
    EXPECT_EQ(prefs().GetInt("ShopCannonRegularMyLevel", -1), 2);
    // The count-down is display only: the store never moves while it runs.
    for (int i = 0; i < 150; ++i) {
        Frame();
        // ASSERT rather than EXPECT, so a drifting total stops at its first bad frame instead of
        // reporting every later one.
        ASSERT_FLOAT_EQ(StoredCoins(), 2500) << i;
    }
    // After 2.5 s both count-downs are over. The label must rest on the latest total, not on the
    // 3,500 the first one was heading for.
    EXPECT_EQ(ui->totalCoinText->text, "2,500");
    EXPECT_FLOAT_EQ(ui->totalCoins, 2500);
    // Leaving the scene in the middle of a count-down leaves the stored total as it is.
    starter->UpgradeItem();
    EXPECT_FLOAT_EQ(StoredCoins(), 0);
    // From here only the store is read: `ui`, `shop` and the items belong to the scene being left,
    // and their pointers must not be used again.
    ff::SceneManager::LoadScene(1);
    Frames(2);
    EXPECT_FLOAT_EQ(StoredCoins(), 0);
}

TEST_F(ShopTest, ABoughtItemIsSelectedWithoutPayingAgainAndUpgradedOnlyOnPurpose) {
    prefs().SetFloat("TotalCoin", 3000);
    // The level is stored before the scene exists, so the item comes up as bought, as it would
    // after a restart.
    prefs().SetInt("ShopCannonRapidMyLevel", 1);
    HomeShop();
    Wake();
    Frame();
    EXPECT_TRUE(rapid->isUnlocked);
    EXPECT_FALSE(rapid->forSale->activeSelf());
    EXPECT_TRUE(rapid->upgradeButton->activeSelf());
    EXPECT_EQ(rapid->upgradePriceText->text, "UPGRADE 1.2K");
    EXPECT_EQ(rapid->levelText->text, "LV 1/3");
    // The stored selection (0) is marked at home.
    EXPECT_TRUE(starter->selected->activeSelf());
    rapid->SelectItem();
    EXPECT_FLOAT_EQ(StoredCoins(), 3000);
    EXPECT_EQ(prefs().GetInt("Cannon", -1), 1);
    EXPECT_TRUE(rapid->selected->activeSelf());
    EXPECT_FALSE(starter->selected->activeSelf());
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), 1);
    rapid->UpgradeItem();
    EXPECT_FLOAT_EQ(StoredCoins(), 1800);
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), 2);
    EXPECT_EQ(rapid->upgradePriceText->text, "UPGRADE 2.3K");
    // Not enough for the last level: a notice, nothing taken.
    rapid->UpgradeItem();
    // The last level costs 2300 and 1800 is left.
    EXPECT_FLOAT_EQ(StoredCoins(), 1800);
    EXPECT_EQ(Toasts(), 1);
    // The last level owns the item: no upgrade left, the owned marker shows.
    ui->totalCoins = 2300;
    rapid->UpgradeItem();
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), 3);
    EXPECT_TRUE(rapid->owned->activeSelf());
    EXPECT_FALSE(rapid->upgradeButton->activeSelf());
    // At level 3 of 3 there is no `allPrices[3]` to charge, so another call must leave the level
    // alone.
    rapid->UpgradeItem();
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), 3);
}

TEST_F(ShopTest, ACardSaysWhatTheItemAndItsNextLevelDoAndShowsAPriceTheCoinsMissInRed) {
    prefs().SetFloat("TotalCoin", 1400);
    HomeShop();
    ShopItemScript* mob2 = Item("ShopMobTeal", ITEM_TYPE::MOB, 1, {700, 600, 1000});
    ShopItemScript* champion = Item("ShopChampionBlue", ITEM_TYPE::CHAMPION, 0, {0, 900, 1800}, 3, true);
    prefs().SetInt("ShopMobTealMyLevel", 3);
    prefs().SetInt("ShopChampionBlueMyLevel", 2);
    // A shot is the fire animation's 0.3 s and the cannon's delay: a level divides the delay by 1.5 more.
    starter->shotDelay = rapid->shotDelay = 0.2f;
    Wake();
    Frame();
    EXPECT_EQ(rapid->descriptionText->text, "ShopCannonRapid does this");
    EXPECT_EQ(rapid->nextText->text, "LEVELS: +15 % FIRE RATE");  // 0.5 s a shot, then 0.433 s
    EXPECT_EQ(starter->nextText->text, "NEXT: +15 % FIRE RATE");
    EXPECT_EQ(starter->LevelStep(2), "+8 % FIRE RATE");  // then 0.4 s
    EXPECT_EQ(mob->nextText->text, "NEXT: +10 % SPEED");
    EXPECT_EQ(champion->nextText->text, "NEXT: +20 % CHARGE");  // 1.5 times the first level's, of 1.25
    EXPECT_EQ(mob2->nextText->text, "MAX LEVEL");
    // 1,400 coins miss the rapid cannon's 1,500 and cover the starter's 1,000 upgrade.
    auto red = [](ShopItemScript* item, ff::Text* price, ff::GameObject* tag) {
        return price->color == item->poorColor && tag->GetComponent<ff::Image>()->color == item->poorTagColor;
    };
    EXPECT_TRUE(red(rapid, rapid->priceText.Get(), rapid->forSale.Get()));
    EXPECT_FALSE(red(starter, starter->upgradePriceText.Get(), starter->upgradeButton.Get()));
    // The colour follows the total as it changes, whatever changes it.
    ui->totalCoins = 1500;
    Frame();
    EXPECT_FALSE(red(rapid, rapid->priceText.Get(), rapid->forSale.Get()));
    EXPECT_EQ(rapid->forSale->GetComponent<ff::Image>()->color, kTag);
    ui->totalCoins = 10;
    Frame();
    EXPECT_TRUE(red(starter, starter->upgradePriceText.Get(), starter->upgradeButton.Get()));
}

TEST_F(ShopTest, ATabCarriesABadgeWhileTheCoinsBuySomethingInIt) {
    prefs().SetFloat("TotalCoin", 1100);
    HomeShop();
    Item("ShopChampionBlue", ITEM_TYPE::CHAMPION, 0, {0, 1200, 2500}, 3, true);
    for (int i = 0; i < 4; ++i) {
        ff::GameObject* badge = Make(("Badge" + std::to_string(i)).c_str());
        badge->SetActive(false);
        shop->tabBadges.emplace_back(badge);
    }
    // The cards of the cannon tab are in a panel not opened yet: they have not read their levels.
    ff::GameObject* hidden = Make("CannonsPanel");
    starter->transform().SetParent(&hidden->transform(), false);
    rapid->transform().SetParent(&hidden->transform(), false);
    hidden->SetActive(false);
    Wake();
    Frame();
    auto shown = [&] {
        std::vector<bool> on;
        for (auto& b : shop->tabBadges) on.push_back(b->activeSelf());
        return on;
    };
    // 1,100 coins: the starter cannon's and the starter mob's 1,000 upgrades, not the 1,200 champion one.
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, true}));
    mob->UpgradeItem();
    Frame();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
    prefs().SetInt("ShopCannonRegularMyLevel", 3);  // owned: nothing more to buy there
    ui->totalCoins = 1600;
    Frame();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, false}));  // the rapid cannon's 1,500
}

TEST_F(ShopTest, StoredValuesOutOfRangeGetOneLineAndASafeValue) {
    // Plenty of coins, so that a mistaken second purchase would go through and show up in the
    // total.
    prefs().SetFloat("TotalCoin", 100000);
    prefs().SetInt("ShopCannonRapidMyLevel", 99);
    prefs().SetInt("ShopMobBlueMyLevel", -4);
    prefs().SetInt("Cannon", 7);
    prefs().SetInt("Mob", -1);
    prefs().SetInt("MobToUnlock", 5);
    HomeShop();
    Wake();
    // Opened before the first frame, when the stored values are read and the lines counted below
    // are logged.
    ff::LogCapture log;
    Frame();
    // 99 is cut down to `totalLevels`, which is 3.
    EXPECT_EQ(rapid->myLevel, 3);
    EXPECT_TRUE(rapid->owned->activeSelf());
    EXPECT_EQ(mob->myLevel, 1);  // a starter owns its first level
    // Neither 7 nor -1 names an item in its list, so both selections fall back to 0, the starter.
    EXPECT_EQ(shop->currentCannon, 0);
    EXPECT_EQ(shop->currentMob, 0);
    EXPECT_TRUE(starter->selected->activeSelf());
    EXPECT_EQ(Mentions(log, "stored level 99"), 1);
    EXPECT_EQ(Mentions(log, "stored level -4"), 1);
    EXPECT_EQ(Mentions(log, "stored Cannon 7"), 1);
    EXPECT_EQ(Mentions(log, "stored Mob -1"), 1);
    // An owned item is selected, never bought again.
    rapid->SelectItem();
    EXPECT_FLOAT_EQ(StoredCoins(), 100000);
    // The level is corrected in memory only; the stored 99 stays as it was, even after a
    // selection.
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), 99);
    // An unlock step past the end of every list is taken and said once.
    ASSERT_EQ(ShopUnlocks::instance, shop);
    ShopUnlocks::instance->unlockNextItem();
    // The step moves on from 5 to 6 although nothing opened.
    EXPECT_EQ(prefs().GetInt("MobToUnlock", -1), 6);
    EXPECT_EQ(Mentions(log, "unlock step 6 opens no mob, cannon, champion item"), 1);
}

TEST_F(ShopTest, TheUnlockStepOpensTheNextItemOfEachListAndTestModeLocksTheRest) {
    Build(1);
    // Set before Wake, so the items already see it when they start and lock themselves.
    managers->GetComponent<GameManager>()->testMode = true;
    Item("ShopCannonRegular", ITEM_TYPE::CANNON, 0, {0, 1000, 2500}, 3, true);
    ShopItemScript* cannon1 = Item("ShopCannonRapid", ITEM_TYPE::CANNON, 1, {1500, 1200, 2300});
    ShopItemScript* cannon2 = Item("ShopCannonShotgun", ITEM_TYPE::CANNON, 2, {3000, 2400, 4500});
    Item("ShopMobBlue", ITEM_TYPE::MOB, 0, {0}, 1, true);
    Item("ShopMobTeal", ITEM_TYPE::MOB, 1, {1500});
    Item("ShopChampionBlue", ITEM_TYPE::CHAMPION, 0, {0}, 1, true);
    Wake();
    Frame();
    EXPECT_TRUE(cannon1->lockImg->activeSelf());
    EXPECT_FALSE(cannon1->button->interactable);
    // Step 1 opens the item with id 1 in each list that has one: the rapid cannon and the teal
    // mob, but not yet the shotgun with id 2.
    shop->unlockNextItem();
    EXPECT_EQ(prefs().GetInt("MobToUnlock", -1), 1);
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidUnlockValue", -1), 1);
    EXPECT_EQ(prefs().GetInt("ShopMobTealUnlockValue", -1), 1);
    EXPECT_EQ(prefs().GetInt("ShopCannonShotgunUnlockValue", -1), -1);
    // Opened for buying, not given away.
    EXPECT_FALSE(cannon1->isUnlocked);
    ff::LogCapture log;
    shop->unlockNextItem();
    EXPECT_EQ(prefs().GetInt("ShopCannonShotgunUnlockValue", -1), 1);
    // Only the lists without an item 2 are named; the cannon list had one, so it is absent from
    // the line.
    EXPECT_EQ(Mentions(log, "unlock step 2 opens no mob, champion item"), 1);
    (void)cannon2;
}

TEST_F(ShopTest, InTestModeTheStoredUnlockFlagAloneDecidesWhetherAnItemIsOpen) {
    prefs().SetInt("ShopCannonRapidUnlockValue", 1);
    prefs().SetInt("ShopCannonShotgunMyLevel", 1);  // a level bought, but its flag never stored
    Build(0);
    managers->GetComponent<GameManager>()->testMode = true;
    Item("ShopCannonRegular", ITEM_TYPE::CANNON, 0, {0, 1000, 2500}, 3, true);
    ShopItemScript* flagged = Item("ShopCannonRapid", ITEM_TYPE::CANNON, 1, {1500, 1200, 2300});
    ShopItemScript* bought = Item("ShopCannonShotgun", ITEM_TYPE::CANNON, 2, {3000, 2400, 4500});
    Wake();
    Frame();
    EXPECT_TRUE(flagged->isUnlocked);
    EXPECT_TRUE(flagged->button->interactable);
    EXPECT_FALSE(flagged->lockImg->activeSelf());
    EXPECT_FALSE(bought->isUnlocked);
    EXPECT_FALSE(bought->button->interactable);
    EXPECT_TRUE(bought->lockImg->activeSelf());
    // An open item is selected by a tap, not bought.
    flagged->SelectItem();
    EXPECT_EQ(prefs().GetInt("Cannon", -1), 1);
    EXPECT_EQ(prefs().GetInt("ShopCannonRapidMyLevel", -1), -1);
}

// The win panel's bar: four blocks, each lit for 0.5 s, back and forth; each end block twice in a row.
class MultiplierTest : public ShopTest {
protected:
    // Builds one block per factor; an empty list gives a bar without blocks. Stored coins end up
    // at 1000 plus the level's coins, so a claim has only the extra factor - 1 shares to add.
    void BuildBar(int coins, std::vector<int> factors) {
        Build(1);
        for (size_t i = 0; i < factors.size(); ++i) {
            ff::GameObject* block = Make(("Block" + std::to_string(i)).c_str());
            // Blocks stand 100 apart, so the arrow's x divided by 100 is the index of the block it
            // points at.
            block->transform().SetPosition(ff::Vec3(100.0f * static_cast<float>(i), 50, 0));
            auto* pop = block->AddComponent<ff::TweenComponent>();
            pop->id = "ScaleUp";
            pop->type = ff::TweenType::PunchScale;
            pop->endValue = ff::Vec3(0.3f, 0.3f, 0);
            // Shorter than the 0.3 s a block stays lit, so a pop is over before the next block's
            // turn.
            pop->duration = 0.28f;
            pop->autoPlay = false;
            shop->multiplyBlocks.emplace_back(block);
        }
        // Moved only after the loop, which still reads the size of `factors`.
        shop->multiplierFactors = std::move(factors);
        shop->canAnimateBar = true;
        shop->arrow = Make("Arrow");
        ui->multiplierBar = Make("Bar");
        ui->coinImg = Make("CoinIcon");
        prefs().SetFloat("TotalCoin", 1000.0f + static_cast<float>(coins));  // the win has banked the level's coins
        Wake();
        Frame();
        // Set last, once the first frame has passed, so nothing done at start can replace it.
        ui->coins = coins;
    }
};

TEST_F(MultiplierTest, BlocksLightBackAndForthLongEnoughToAimAndTheClaimSaysWhatItPays) {
    BuildBar(100, {2, 3, 5, 3});
    shop->claimLabel = Make("ClaimLabel")->AddComponent<ff::Text>();
    for (auto& block : shop->multiplyBlocks) block->AddComponent<ff::Image>();
    shop->StartMultiplierBar();
    std::vector<int> lit{shop->currentMultiplier};
    std::vector<int> changedAt;
    for (int f = 1; f <= 280; ++f) {
        int before = shop->currentMultiplier;
        Frame();
        if (shop->currentMultiplier != before) changedAt.push_back(f);
        if (f % 30 == 0 || f == 270 + 1) lit.push_back(shop->currentMultiplier);
        // What the claim pays and what stands out are the lit block.
        ASSERT_EQ(shop->claimLabel->text, "CLAIM x" + std::to_string(shop->multiplierFactors[static_cast<size_t>(shop->currentMultiplier)]));
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_FLOAT_EQ(shop->multiplyBlocks[i]->GetComponent<ff::Image>()->alpha(),
                            static_cast<int>(i) == shop->currentMultiplier ? 1.0f : 0.45f);
        }
    }
    // One entry every 30 frames (0.5 s); a wait of one frame closes each round trip.
    std::vector<int> want{0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1};
    EXPECT_EQ(lit, want);
    EXPECT_EQ(changedAt, (std::vector<int>{30, 60, 90, 150, 180, 210, 271}));
    // The pointer stands over the lit block.
    EXPECT_FLOAT_EQ(shop->arrow->transform().position().x, 100.0f * static_cast<float>(shop->currentMultiplier));
}

TEST_F(MultiplierTest, StoppingOnABlockPaysItsFactorOnceAndGoesHome) {
    BuildBar(120, {2, 3, 5, 3, 2});
    shop->StartMultiplierBar();
    Frames(70);  // block 2 is lit from frame 60 to 89
    ASSERT_EQ(shop->currentMultiplier, 2);
    ff::LogCapture log;
    shop->SelectMultiplier();
    {
        test::TransactionLedger ledger(prefs());
        ui->GiveMultiplier();
        ASSERT_EQ(ledger.With("TotalCoin").size(), 1u);
        EXPECT_TRUE(ledger.With("TotalCoin")[0].transaction);
    }
    EXPECT_EQ(Mentions(log, "2 my Multiply Value"), 1);
    // Stored at the tap, before any advert or scene change: the banked 120 plus 120 x 4.
    EXPECT_FLOAT_EQ(StoredCoins(), 1000 + 120 * 5);
    ui->GiveMultiplier();
    shop->SelectMultiplier();
    EXPECT_FLOAT_EQ(StoredCoins(), 1000 + 120 * 5);
    ASSERT_EQ(RunStats::multipliers.size(), 1u);
    EXPECT_EQ(RunStats::multipliers[0].factor, 5);
    EXPECT_EQ(RunStats::multipliers[0].coinsAdded, 480);
    // The bar stays where it stopped.
    Frames(60);
    EXPECT_EQ(shop->currentMultiplier, 2);
    EXPECT_EQ(ui->coinsWinScreen->text, "600");
    // Home 2 s after the tap.
    Frames(59);
    EXPECT_EQ(ff::SceneManager::ActiveBuildIndex(), 1);
    Frames(2);
    EXPECT_EQ(ff::SceneManager::ActiveBuildIndex(), 0);
    EXPECT_FLOAT_EQ(StoredCoins(), 1000 + 120 * 5);
}

TEST_F(MultiplierTest, AClaimWithoutAStopPaysTheLitBlockAndLeavesTheBarRunningAndABlockWithoutFactorPaysOne) {
    BuildBar(50, {2, 3});
    shop->StartMultiplierBar();
    Frames(35);
    ASSERT_EQ(shop->currentMultiplier, 1);
    ui->GiveMultiplier();
    EXPECT_FALSE(shop->barStopped());
    EXPECT_FLOAT_EQ(StoredCoins(), 1000 + 50 * 3);
    // The bar goes on lighting blocks until the scene changes; what was paid stays paid.
    std::set<int> lit;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        lit.insert(shop->currentMultiplier);
    }
    EXPECT_EQ(lit, (std::set<int>{0, 1}));
    EXPECT_FLOAT_EQ(StoredCoins(), 1000 + 50 * 3);
    ASSERT_EQ(RunStats::multipliers.size(), 1u);
    EXPECT_EQ(RunStats::multipliers[0].factor, 3);

    SetUp();
    BuildBar(50, {});
    ff::LogCapture log;
    ui->GiveMultiplier();
    EXPECT_EQ(Mentions(log, "has no factor; paying x1"), 1);
    EXPECT_FLOAT_EQ(StoredCoins(), 1050);
}

}  // namespace
}  // namespace fortfall
