// The tween manager's table of targets against a plain map: adds, finds and erases in random order, with
// keys chosen to collide (neighbouring handle indices and multiples of the table size), so that the
// backward-shift erase is made to move entries across the table's end.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/tween/TargetLists.h"

namespace ff {
namespace {

TEST(TargetLists, AgreesWithAMapThroughRandomAddsAndErases) {
    for (uint32_t spread : {64u, 4096u, 1u << 20}) {
        TargetLists table;
        std::map<uint32_t, TargetLists::List> oracle;
        std::mt19937 rng(spread);
        std::uniform_int_distribution<uint32_t> key(0, spread);
        for (int step = 0; step < 20000; ++step) {
            // Multiples of 16 share a home in a small table; the rest are neighbours.
            const uint32_t k = (step % 3 == 0) ? 16 * (key(rng) % 64) : key(rng);
            if (rng() % 3 == 0) {
                table.Erase(k);
                oracle.erase(k);
            } else {
                TargetLists::List& list = table.Get(k);
                list.head = static_cast<uint32_t>(step);
                list.tail = k;
                oracle[k] = list;
            }
            if (step % 97 == 0) {
                ASSERT_EQ(table.size(), oracle.size());
                for (const auto& [k2, want] : oracle) {
                    const TargetLists::List* got = table.Find(k2);
                    ASSERT_NE(got, nullptr) << "key " << k2 << " at step " << step;
                    EXPECT_EQ(got->head, want.head);
                    EXPECT_EQ(got->tail, want.tail);
                }
            }
        }
        for (uint32_t k = 0; k <= 1024; ++k) {
            EXPECT_EQ(table.Find(k) != nullptr, oracle.count(k) == 1) << "key " << k;
        }
        for (const auto& entry : oracle) table.Erase(entry.first);
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.Find(oracle.empty() ? 0 : oracle.begin()->first), nullptr);
    }
}

TEST(TargetLists, ANewListIsEmptyAndErasingAMissingTargetChangesNothing) {
    TargetLists table;
    EXPECT_EQ(table.Find(7), nullptr);
    table.Erase(7);
    TargetLists::List& list = table.Get(7);
    EXPECT_EQ(list.head, TargetLists::kNone);
    EXPECT_EQ(list.tail, TargetLists::kNone);
    list.head = 3;
    table.Erase(8);
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(table.Find(7)->head, 3u);
    EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace ff
