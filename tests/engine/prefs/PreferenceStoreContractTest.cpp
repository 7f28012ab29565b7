// What game code may rely on from any preference store. The on-disk store runs every case twice: once
// on the open store and once after closing and reopening the file.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace ff {
namespace {

using prefs_test::TempDir;

enum class Backing { Memory, Sqlite };

class PreferenceStoreContract : public ::testing::TestWithParam<Backing> {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.Ok());
        ASSERT_NO_FATAL_FAILURE(Reopen());
    }

    // Memory has nothing to reopen; the point is that the file store behaves the same after a restart.
    void Reopen() {
        if (GetParam() == Backing::Memory) {
            if (!store) store = std::make_unique<MemoryPreferenceStore>();
            return;
        }
        store.reset();
        std::string whyNot;
        store = SqlitePreferenceStore::Open(_dir.File("prefs.sqlite"), whyNot);
        ASSERT_TRUE(store) << whyNot;
    }

    // Runs `check` on the live store and again after a reopen.
    template <typename Check>
    void CheckLiveAndReopened(Check check) {
        {
            SCOPED_TRACE("live");
            check();
        }
        ASSERT_NO_FATAL_FAILURE(Reopen());
        SCOPED_TRACE("reopened");
        check();
    }

    std::unique_ptr<PreferenceStore> store;

private:
    TempDir _dir;
};

TEST_P(PreferenceStoreContract, AbsentKeysReadAsTheCallersDefault) {
    store->SetInt("Coins", 5);
    CheckLiveAndReopened([&] {
        EXPECT_EQ(store->GetInt("Missing"), 0);
        EXPECT_EQ(store->GetInt("Missing", 42), 42);
        EXPECT_EQ(store->GetFloat("Missing"), 0.0f);
        EXPECT_EQ(store->GetFloat("Missing", -1.5f), -1.5f);
        EXPECT_EQ(store->GetInt("coins", -1), -1) << "keys are case-sensitive";
        EXPECT_EQ(store->GetInt("Coins", -1), 5);
    });
}

TEST_P(PreferenceStoreContract, AKeyOfTheOtherKindReadsAsTheDefault) {
    store->SetInt("Level", 3);
    store->SetFloat("Volume", 0.5f);
    CheckLiveAndReopened([&] {
        EXPECT_EQ(store->GetFloat("Level", 9.5f), 9.5f);
        EXPECT_EQ(store->GetInt("Volume", 7), 7);
        EXPECT_EQ(store->GetInt("Level"), 3);
        EXPECT_EQ(store->GetFloat("Volume"), 0.5f);
    });

    // Writing the other kind replaces the key's kind, not just its value.
    store->SetFloat("Level", 2.5f);
    store->SetInt("Volume", 8);
    CheckLiveAndReopened([&] {
        EXPECT_EQ(store->GetInt("Level", -1), -1);
        EXPECT_EQ(store->GetFloat("Level"), 2.5f);
        EXPECT_EQ(store->GetFloat("Volume", -1.0f), -1.0f);
        EXPECT_EQ(store->GetInt("Volume"), 8);
    });
}

TEST_P(PreferenceStoreContract, IntsRoundTripExactly) {
    const std::vector<int> values = {0, 1, -1, 7, -300, 123456789, -987654321, 16777217, INT_MAX, INT_MIN};
    for (std::size_t i = 0; i < values.size(); ++i) store->SetInt("int" + std::to_string(i), values[i]);
    store->SetInt("Overwritten", 1);
    store->SetInt("Overwritten", 2);
    CheckLiveAndReopened([&] {
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(store->GetInt("int" + std::to_string(i), 99), values[i]) << "value " << values[i];
        }
        EXPECT_EQ(store->GetInt("Overwritten"), 2);
    });
}

TEST_P(PreferenceStoreContract, FloatsRoundTripBitForBit) {
    const std::vector<float> values = {
        0.0f,     0.1f,     -2.5f,   1e-7f,        3.14159265f, 1.0f / 3.0f, 16777216.0f,
        1e10f,    -4.5e15f, FLT_MIN, FLT_TRUE_MIN, FLT_MAX,     -FLT_MAX,    std::nextafter(1.0f, 2.0f),
        INFINITY, -INFINITY};
    for (std::size_t i = 0; i < values.size(); ++i) store->SetFloat("float" + std::to_string(i), values[i]);
    CheckLiveAndReopened([&] {
        for (std::size_t i = 0; i < values.size(); ++i) {
            float read = store->GetFloat("float" + std::to_string(i), 99.0f);
            EXPECT_EQ(std::memcmp(&read, &values[i], sizeof read), 0)
                << "wrote " << values[i] << ", read " << read;
        }
    });
}

TEST_P(PreferenceStoreContract, KeysAreKeptVerbatim) {
    const std::vector<std::string> keys = {
        "",           "it's \"quoted\"; DROP TABLE prefs; --", "Ünïcödé ключ 鍵",
        "  padded  ", std::string("nul\0inside", 10),          std::string(1000, 'k'),
    };
    for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
    CheckLiveAndReopened([&] {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
        }
        EXPECT_EQ(store->GetInt("nul", -1), -1);
        EXPECT_EQ(ListPreferences(*store).size(), keys.size());
    });
}

TEST_P(PreferenceStoreContract, EntriesListEveryKeySortedWithItsKind) {
    store->SetInt("Level", 4);
    store->SetFloat("Music", 0.25f);
    store->SetInt("Coins", -12);
    store->SetFloat("Coins", 1.5f);
    CheckLiveAndReopened([&] {
        std::vector<PrefEntry> entries = ListPreferences(*store);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].key, "Coins");
        EXPECT_EQ(entries[0].kind, "float");
        EXPECT_EQ(entries[0].value, 1.5);
        EXPECT_EQ(entries[1].key, "Level");
        EXPECT_EQ(entries[1].kind, "int");
        EXPECT_EQ(entries[1].value, 4.0);
        EXPECT_EQ(entries[2].key, "Music");
        EXPECT_EQ(entries[2].kind, "float");
        EXPECT_EQ(entries[2].value, 0.25);
    });
}

INSTANTIATE_TEST_SUITE_P(Stores, PreferenceStoreContract, ::testing::Values(Backing::Memory, Backing::Sqlite),
                         [](const auto& info) {
                             return info.param == Backing::Memory ? "Memory" : "Sqlite";
                         });

}  // namespace
}  // namespace ff
