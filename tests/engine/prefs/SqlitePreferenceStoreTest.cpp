// The on-disk store against its file: rows written by other programs, and writes the disk refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace ff {
namespace {

using prefs_test::RawDb;
using prefs_test::TempDir;

constexpr int kNoInt = -777;
constexpr float kNoFloat = -777.0f;

class SqliteStoreTest : public prefs_test::SqliteSaveTest {};

TEST_F(SqliteStoreTest, TheFileIsInWalModeWithTheDocumentedTable) {
    Open()->SetInt("Biome", 1);
    RawDb raw(Path());
    ASSERT_TRUE(raw.Ok());
    EXPECT_EQ(raw.Query("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Query("SELECT kind || ':' || value FROM prefs WHERE key = 'Biome'"), "int:1");
    // The table refuses kinds the game could not read back.
    EXPECT_NE(raw.Exec("INSERT INTO prefs VALUES('Odd', 'text', 1)"), "");
}

struct ForeignRow {
    const char* key;
    const char* kind;
    const char* sqlValue;  // as typed at the sqlite3 prompt
    bool readable;
    double expected;
};

// Rows typed at the sqlite3 prompt while the game is closed. Numbers typed as text count as numbers;
// anything else, ints beyond 32 bits and floats beyond float range read as the caller's default.
const ForeignRow kForeignRows[] = {
    {"Biome", "int", "2", true, 2},
    {"IntText", "int", "'5'", true, 5},
    {"IntPadded", "int", "' -7 '", true, -7},
    {"IntPlus", "int", "'+4'", true, 4},
    {"IntWholeReal", "int", "3.0", true, 3},
    {"IntMin", "int", "-2147483648", true, INT_MIN},
    {"Int\nLine", "int", "'two\nlines'", false, 0},
    {"IntFraction", "int", "2.5", false, 0},
    {"IntTooBig", "int", "2147483648", false, 0},
    {"IntHuge", "int", "'99999999999999999999'", false, 0},
    {"IntWord", "int", "'abc'", false, 0},
    {"IntHex", "int", "'0x10'", false, 0},
    {"IntEmpty", "int", "''", false, 0},
    {"IntBlob", "int", "x'0102'", false, 0},
    {"Speed", "float", "1.5", true, 1.5},
    {"FloatText", "float", "'0.25'", true, 0.25},
    {"FloatExponent", "float", "'1e3'", true, 1000},
    {"FloatFromInt", "float", "3", true, 3},
    {"FloatTooBig", "float", "1e300", false, 0},
    {"FloatInfinite", "float", "9e999", false, 0},
    {"FloatMinusInfinite", "float", "-9e999", false, 0},
    {"FloatNanText", "float", "'nan'", false, 0},
    {"FloatInfText", "float", "'inf'", false, 0},
    {"FloatWord", "float", "'fast'", false, 0},
};

void ExpectForeignRowsRead(SqlitePreferenceStore& store) {
    for (const ForeignRow& row : kForeignRows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.sqlValue);
        bool isInt = std::string(row.kind) == "int";
        if (isInt) {
            EXPECT_EQ(store.GetInt(row.key, kNoInt), row.readable ? static_cast<int>(row.expected) : kNoInt);
        } else {
            EXPECT_EQ(store.GetFloat(row.key, kNoFloat),
                      row.readable ? static_cast<float>(row.expected) : kNoFloat);
        }
        // The other kind reads only a readable value that it holds exactly.
        bool whole = row.readable && std::trunc(row.expected) == row.expected;
        if (isInt) {
            EXPECT_EQ(store.GetFloat(row.key, kNoFloat), row.readable ? static_cast<float>(row.expected) : kNoFloat);
        } else {
            EXPECT_EQ(store.GetInt(row.key, kNoInt), whole ? static_cast<int>(row.expected) : kNoInt);
        }
    }
}

std::string InsertForeignRows() {
    std::string sql;
    for (const ForeignRow& row : kForeignRows) {
        sql += std::string("INSERT INTO prefs VALUES('") + row.key + "', '" + row.kind + "', " +
               row.sqlValue + ");";
    }
    return sql;
}

TEST_F(SqliteStoreTest, RowsWrittenByTheSqliteToolAreRead) {
    Open()->SetInt("Coins", 10);
    {
        RawDb tool(Path());
        ASSERT_TRUE(tool.Ok());
        ASSERT_EQ(tool.Exec(InsertForeignRows()), "");
    }
    LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store);
    // The first few unreadable rows are named, the rest counted in one line.
    ASSERT_EQ(log.Errors().size(), 6u);
    EXPECT_NE(log.Errors()[0].find("'Int\\nLine' in " + Path() + " does not read as kind 'int' (its value is 'two\\nlines')"),
              std::string::npos)
        << log.Errors()[0];
    for (const std::string& line : log.Errors()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(log.Errors()[5].find("more rows"), std::string::npos) << log.Errors()[5];
    ExpectForeignRowsRead(*store);
    EXPECT_EQ(store->GetInt("Coins"), 10);
    store.reset();
    // Rows the game cannot read, and rows it read as the other kind, stay in the file as typed.
    RawDb tool(Path());
    EXPECT_EQ(tool.Query("SELECT kind || ':' || value FROM prefs WHERE key = 'IntFraction'"), "int:2.5");
    EXPECT_EQ(tool.Query("SELECT kind || ':' || value FROM prefs WHERE key = 'FloatInfinite'"), "float:Inf");
    EXPECT_EQ(tool.Query("SELECT kind || ':' || value FROM prefs WHERE key = 'FloatFromInt'"), "float:3");
}

// A table made by hand without a numeric value column keeps typed numbers as text; they still count.
TEST_F(SqliteStoreTest, AHandMadeTableWithoutNumericAffinityIsReadAndWritten) {
    {
        RawDb tool(Path());
        ASSERT_TRUE(tool.Ok());
        ASSERT_EQ(
            tool.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);" + InsertForeignRows()),
            "");
        ASSERT_EQ(tool.Query("SELECT typeof(value) FROM prefs WHERE key = 'IntText'"), "text");
    }
    {
        auto store = Open();
        ASSERT_TRUE(store);
        ExpectForeignRowsRead(*store);
        store->SetInt("IntWord", 6);
        store->SetFloat("Speed", 2.0f);
    }
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("IntWord"), 6);
    EXPECT_EQ(store->GetFloat("Speed"), 2.0f);
}

// SQLite in WAL mode would go on writing into the lost file without a word.
TEST_F(SqliteStoreTest, AFileRemovedOrReplacedWhileOpenReportsOnceAndKeepsValuesInMemory) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        auto store = Open();
        ASSERT_TRUE(store);
        store->SetInt("Coins", 1);
        ASSERT_EQ(::unlink(Path().c_str()), 0);
        const std::string replacement = "a backup the player restored by hand";
        if (replaced) prefs_test::WriteBytes(Path(), replacement);

        LogCapture log;
        for (int i = 2; i <= 5; ++i) store->SetInt("Coins", i);
        store->SetFloat("Volume", 0.75f);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(Path()), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(store->GetInt("Coins"), 5);
        EXPECT_EQ(store->GetFloat("Volume"), 0.75f);
        if (replaced) {
            EXPECT_EQ(prefs_test::ReadBytes(Path()), replacement);
        }
        store.reset();
        ::unlink(Path().c_str());
    }
}

// NaN is a value SQLite cannot hold (it would bind as NULL), and an infinity would not read back.
TEST_F(SqliteStoreTest, NonFiniteFloatsAreKeptForTheSessionButNotWrittenOverTheSavedValue) {
    {
        auto store = Open();
        ASSERT_TRUE(store);
        store->SetFloat("Volume", 0.5f);
        store->SetFloat("Speed", 2.0f);
        LogCapture log;
        store->SetFloat("Volume", NAN);
        store->SetFloat("Volume", NAN);
        store->SetFloat("Speed", INFINITY);
        store->SetFloat("Speed", -INFINITY);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_TRUE(std::isnan(store->GetFloat("Volume")));
        EXPECT_EQ(store->GetFloat("Speed"), -INFINITY);
        store->SetInt("Level", 3);
        EXPECT_EQ(log.Errors().size(), 1u) << "a non-finite value must not block later writes";
    }
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetFloat("Volume"), 0.5f);
    EXPECT_EQ(store->GetFloat("Speed"), 2.0f);
    EXPECT_EQ(store->GetInt("Level"), 3);
}

// The sqlite3 tool holding a write lock makes one write fail (after the busy timeout); the value is
// written with the next write that gets through, so nothing is lost across a restart.
TEST_F(SqliteStoreTest, AWriteRefusedWhileLockedIsSavedWithTheNextWrite) {
    {
        auto store = Open();
        ASSERT_TRUE(store);
        store->SetInt("Coins", 1);
        RawDb tool(Path());
        ASSERT_TRUE(tool.Ok());
        ASSERT_EQ(tool.Exec("BEGIN IMMEDIATE"), "");
        LogCapture log;
        store->SetInt("Coins", 10);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(store->GetInt("Coins"), 10);
        ASSERT_EQ(tool.Exec("COMMIT"), "");

        store->SetInt("Level", 2);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins"), 10);
    EXPECT_EQ(store->GetInt("Level"), 2);
}

}  // namespace
}  // namespace ff
