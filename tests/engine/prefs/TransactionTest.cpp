// One event's writes as one transaction of the save: they reach the file together or not at all, reads
// see them at once whatever the file is doing, and the write-ahead log never grows past a frame's writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/SaveJournal.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace ff {
namespace {

using prefs_test::RawDb;

class SaveTransactionTest : public prefs_test::SqliteSaveTest {
protected:
    long long WalBytes() const {
        struct stat info {};
        return ::stat((Path() + "-wal").c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    }
    static std::string Rows(RawDb& tool) {
        return tool.Query(
            "SELECT group_concat(key || '=' || value, ' ') FROM (SELECT * FROM prefs ORDER BY key)");
    }
};

TEST_F(SaveTransactionTest, NestedPairsLandWholeAtTheOutermostEndAndReadsSeeEveryWriteAtOnce) {
    auto store = Open();
    ASSERT_TRUE(store);
    store->SetFloat("TotalCoin", 500.0f);
    Prefs::Install(store.get());
    RawDb tool(Path());
    ASSERT_TRUE(tool.Ok());
    {
        PrefsTransaction purchase;
        Prefs::SetFloat("TotalCoin", 200.0f);
        {
            PrefsTransaction select;  // a selection inside the purchase joins it
            Prefs::SetInt("Cannon", 2);
        }
        EXPECT_EQ(Rows(tool), "TotalCoin=500") << "the inner End lands nothing";
        Prefs::SetInt("CannonRapidMyLevel", 1);
        EXPECT_EQ(Prefs::GetFloat("TotalCoin"), 200.0f);
        EXPECT_EQ(Prefs::GetInt("Cannon"), 2);
    }
    Prefs::Install(nullptr);
    EXPECT_EQ(Rows(tool), "Cannon=2 CannonRapidMyLevel=1 TotalCoin=200");
    EXPECT_TRUE(store->HeldBack().empty());
}

// The sqlite3 tool holding a write transaction when a purchase ends: the purchase waits whole, the game
// plays on with its values, and a later frame lands it without any new write to carry it.
TEST_F(SaveTransactionTest, ATransactionTheFileCannotTakeIsHeldBackWholeAndALaterFrameLandsIt) {
    auto store = Open();
    ASSERT_TRUE(store);
    store->SetFloat("TotalCoin", 500.0f);
    RawDb tool(Path());
    ASSERT_TRUE(tool.Ok());
    ASSERT_EQ(tool.Exec("BEGIN IMMEDIATE"), "");
    LogCapture log;
    store->BeginTransaction();
    store->SetFloat("TotalCoin", 200.0f);
    store->SetInt("CannonRapidMyLevel", 1);
    store->EndTransaction();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(store->HeldBack(), (std::vector<std::string>{"TotalCoin", "CannonRapidMyLevel"}));
    EXPECT_EQ(store->GetFloat("TotalCoin"), 200.0f);
    EXPECT_EQ(store->GetInt("CannonRapidMyLevel"), 1);
    for (int frame = 0; frame < 3 * SqlitePreferenceStore::kRetryFrames; ++frame) store->AfterFrame();
    EXPECT_EQ(store->HeldBack().size(), 2u);
    EXPECT_EQ(log.Errors().size(), 1u) << "one line for the whole wait";
    ASSERT_EQ(tool.Exec("COMMIT"), "");
    EXPECT_EQ(Rows(tool), "TotalCoin=500") << "nothing of the purchase landed while it waited";

    for (int frame = 0; frame < SqlitePreferenceStore::kRetryFrames; ++frame) store->AfterFrame();
    EXPECT_TRUE(store->HeldBack().empty());
    EXPECT_EQ(Rows(tool), "CannonRapidMyLevel=1 TotalCoin=200");
}

// A batch of writes (writes with fewer than SaveJournal's quiet frames between them) is folded into the
// file once it ends, and the log cut to nothing; a long burst is folded in whenever the log reaches its
// page limit, so the log never grows past a burst's worth.
TEST_F(SaveTransactionTest, TheLogIsCutAfterEachBatchAndNeverGrowsPastItsPageLimit) {
    const SaveJournal journal = PlatformSaveJournal();
    auto store = Open();
    ASSERT_TRUE(store);
    auto quiet = [&](int frames) {
        for (int i = 0; i < frames; ++i) store->AfterFrame();
    };
    for (int frame = 0; frame < 3 * journal.checkpointAfterQuietFrames; ++frame) {
        store->SetInt("Coin", frame);
        store->AfterFrame();
    }
    EXPECT_GT(WalBytes(), 0) << "a batch still going on";
    quiet(journal.checkpointAfterQuietFrames - 1);
    EXPECT_GT(WalBytes(), 0);
    quiet(1);
    EXPECT_EQ(WalBytes(), 0);

    long long most = 0;
    for (int i = 0; i < 20 * journal.checkpointAtLogPages; ++i) {
        store->SetInt("Coin", i);
        most = std::max(most, WalBytes());
    }
    // The log's header, and a page with its frame header per commit (the save's pages are 4 KB).
    EXPECT_LE(most, 32 + static_cast<long long>(journal.checkpointAtLogPages) * (24 + 4096));

    RawDb reader(Path());
    ASSERT_TRUE(reader.Ok());
    ASSERT_EQ(reader.Exec("BEGIN"), "");
    const std::string seen = reader.Query("SELECT value FROM prefs WHERE key = 'Coin'");
    store->SetInt("Coin", -1);
    quiet(journal.checkpointAfterQuietFrames + 3);
    EXPECT_GT(WalBytes(), 0) << "a reader's snapshot keeps the log";
    EXPECT_EQ(reader.Query("SELECT value FROM prefs WHERE key = 'Coin'"), seen);
    ASSERT_EQ(reader.Exec("COMMIT"), "");
    quiet(1);
    EXPECT_EQ(WalBytes(), 0);
    EXPECT_EQ(reader.Query("SELECT value FROM prefs WHERE key = 'Coin'"), "-1");
}

// A disk that takes nothing more (here the file-size limit, which refuses every byte a file would grow
// by): a transaction is held back whole, the game goes on with its values, and once the disk takes
// writes again the file comes to hold exactly what the game holds, without a new write to carry it.
TEST_F(SaveTransactionTest, AFullDiskHoldsTheTransactionBackAndTheFileEqualsTheGameOnceSpaceReturns) {
    {
        auto store = Open();
        ASSERT_TRUE(store);
        store->SetInt("LevelCount", 1);
    }
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A failure is an exit status; the parent reads the file.
        ::signal(SIGXFSZ, SIG_IGN);
        std::string whyNot;
        auto store = SqlitePreferenceStore::Open(Path(), whyNot);
        if (!store) ::_exit(10);
        store->AfterFrame();
        rlimit full{0, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &full) != 0) ::_exit(11);
        store->BeginTransaction();
        store->SetInt("LevelCount", 2);
        for (int i = 0; i < 200; ++i) store->SetInt("Key" + std::to_string(i), i);  // more than a page
        store->SetFloat("TotalCoin", 350.0f);
        store->EndTransaction();
        for (int frame = 0; frame < 2 * SqlitePreferenceStore::kRetryFrames; ++frame) store->AfterFrame();
        if (store->HeldBack().size() != 202) ::_exit(12);
        if (store->GetInt("LevelCount") != 2 || store->GetInt("Key199") != 199) ::_exit(13);
        rlimit space{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &space) != 0) ::_exit(14);
        for (int frame = 0; frame < SqlitePreferenceStore::kRetryFrames; ++frame) store->AfterFrame();
        if (!store->HeldBack().empty()) ::_exit(15);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    RawDb tool(Path());
    ASSERT_TRUE(tool.Ok());
    EXPECT_EQ(tool.Query("SELECT count(*) FROM prefs"), "202");
    EXPECT_EQ(tool.Query("SELECT value FROM prefs WHERE key = 'LevelCount'"), "2");
    EXPECT_EQ(tool.Query("SELECT value FROM prefs WHERE key = 'Key199'"), "199");
    EXPECT_EQ(tool.Query("SELECT value FROM prefs WHERE key = 'TotalCoin'"), "350");
}

TEST_F(SaveTransactionTest, AnEndWithoutABeginAndATransactionOpenAtCloseLandNothingAndSaySo) {
    {
        auto store = Open();
        ASSERT_TRUE(store);
        LogCapture log;
        store->EndTransaction();
        store->EndTransaction();
        store->SetInt("Coin", 5);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("never begun"), std::string::npos) << log.Errors()[0];

        store->BeginTransaction();
        store->SetInt("TotalDiamond", 300);
        store->SetInt("Coin", 6);
        store.reset();
        ASSERT_EQ(log.Errors().size(), 2u);
        EXPECT_NE(log.Errors()[1].find("still open"), std::string::npos) << log.Errors()[1];
    }
    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coin"), 5);
    EXPECT_EQ(store->GetInt("TotalDiamond", -1), -1);
}

}  // namespace
}  // namespace ff
