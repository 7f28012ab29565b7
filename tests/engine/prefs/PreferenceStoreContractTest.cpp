// What game code may rely on from any preference store. The on-disk store runs every case twice: once
// on the open store and once after closing and reopening the file.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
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

// A save from an older version, or a row typed at the sqlite3 prompt, may hold a key with the other
// kind: its value counts when the kind asked for holds it exactly, and reading never changes the save.
TEST_P(PreferenceStoreContract, AKeyOfTheOtherKindReadsAsItsValueOnlyWhenExact) {
    struct Case {
        const char* key;
        bool savedAsInt;
        double saved;
        bool exact;  // read as the other kind
    };
    const Case cases[] = {
        {"TotalCoin", true, 500, true},
        {"Big", true, 16777216, true},
        {"TooFine", true, 16777217, false},
        {"Min", true, INT_MIN, true},
        {"Whole", false, 3.0, true},
        {"NegativeZero", false, -0.0, true},
        {"FloatMin", false, -2147483648.0, true},
        {"Half", false, 3.5, false},
        {"PastInt", false, 2147483648.0, false},
        {"Huge", false, 1e10, false},
    };
    for (const Case& c : cases) {
        if (c.savedAsInt) {
            store->SetInt(c.key, static_cast<int>(c.saved));
        } else {
            store->SetFloat(c.key, static_cast<float>(c.saved));
        }
    }
    int checks = 0;
    CheckLiveAndReopened([&] {
        // The memory store has nothing to reopen: it has already said everything once.
        const bool alreadyReported = checks++ > 0 && GetParam() == Backing::Memory;
        LogCapture log;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.key);
                if (c.savedAsInt) {
                    EXPECT_EQ(store->GetFloat(c.key, -7.5f), c.exact ? static_cast<float>(c.saved) : -7.5f);
                    EXPECT_EQ(store->GetInt(c.key), static_cast<int>(c.saved));
                } else {
                    EXPECT_EQ(store->GetInt(c.key, -7), c.exact ? static_cast<int>(c.saved) : -7);
                    EXPECT_EQ(store->GetFloat(c.key), static_cast<float>(c.saved));
                }
            }
        }
        // One line per key however often it is read: errors for the defaults, debug lines otherwise.
        EXPECT_EQ(log.Errors().size(), alreadyReported ? 0u : 4u);
        EXPECT_EQ(log.Lines().size(), alreadyReported ? 0u : std::size(cases) - 4);
        if (!alreadyReported) {
            EXPECT_TRUE(log.Contains("'Half' is saved as the float 3.5"));
        }
        for (const PrefEntry& entry : ListPreferences(*store)) {
            bool savedAsInt = entry.key == "TotalCoin" || entry.key == "Big" || entry.key == "TooFine" ||
                              entry.key == "Min";
            EXPECT_EQ(entry.kind, savedAsInt ? "int" : "float") << entry.key << ": reading changed the kind";
        }
    });

    // Writing the other kind replaces the key's kind, not just its value.
    store->SetFloat("TotalCoin", 2.5f);
    store->SetInt("Half", 8);
    CheckLiveAndReopened([&] {
        EXPECT_EQ(store->GetInt("TotalCoin", -1), -1);
        EXPECT_EQ(store->GetFloat("TotalCoin"), 2.5f);
        EXPECT_EQ(store->GetFloat("Half", -1.0f), 8.0f);
        EXPECT_EQ(store->GetInt("Half"), 8);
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
        1e10f,    -4.5e15f, FLT_MIN, FLT_TRUE_MIN, FLT_MAX,     -FLT_MAX,    std::nextafter(1.0f, 2.0f)};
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
