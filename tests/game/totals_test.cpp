// Totals and counters at the limits of their types: they stop there, a win never wraps them.
#include <limits>

#include "BattleFixture.h"
#include "game/economy/Totals.h"

namespace fortfall {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(TotalsTest, AddingStopsAtTheLimits) {
    struct Case {
        int total, amount, want;
    };
    // The sum is held at the limit instead of wrapping. kMax - 5 plus 5 lands exactly on it, and
    // kMax plus -1 shows that a total at the limit can still go down.
    for (const Case& c : {Case{1, 2, 3}, Case{kMax, 196, kMax}, Case{kMax - 5, 5, kMax}, Case{kMin, -1, kMin}, Case{kMax, -1, kMax - 1}}) {
        EXPECT_EQ(Totals::Add(c.total, c.amount), c.want) << c.total << " + " << c.amount;
    }
    // The true sum, 4.0e38, is beyond a float's range of about 3.4e38; it must stop at the largest
    // finite value, not become infinity.
    EXPECT_EQ(Totals::Add(3.0e38f, 1.0e38), std::numeric_limits<float>::max());
    EXPECT_EQ(Totals::Add(100.0f, 50.0), 150.0f);
}

class TotalsAtTheLimit : public test::BattleFixture {
protected:
    void Prepare() override {
        // No room is left, so adding even one diamond would overflow an int.
        prefs.SetInt("TotalDiamond", kMax);
        prefs.SetFloat("TotalCoin", std::numeric_limits<float>::max());
    }
};

TEST_F(TotalsAtTheLimit, AWinKeepsTheTotalsAtTheirLimits) {
    Frame();
    ui->UpdateDiamondCounter(kMax);
    // The level's own counter is already full from the call before, so it has to stop as well.
    ui->UpdateDiamondCounter(196);
    ui->UpdateCoinsCounter(kMax);
    ui->UpdateCoinsCounter(50);
    EXPECT_EQ(ui->diamonds, kMax);
    EXPECT_EQ(ui->coins, kMax);
    ui->UpdateTotalCurrency();
    EXPECT_EQ(prefs.GetInt("TotalDiamond", 0), kMax);
    EXPECT_EQ(prefs.GetFloat("TotalCoin", 0), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace fortfall
