// A save belongs to one running game at a time, and no frame waits for it: a second game on the same
// save plays in memory without touching it, and writes the file cannot take while another program
// holds it are held back in order until it is free.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/OpenPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace ff {
namespace {

using prefs_test::RawDb;
using prefs_test::TempDir;

class SaveOwnershipTest : public prefs_test::SqliteSaveTest {};

TEST_F(SaveOwnershipTest, ASecondGameOnTheSaveSaysSoPlaysInMemoryAndNeverOverwritesTheFirst) {
    ASSERT_EQ(::symlink(Path().c_str(), dir.File("link.sqlite").c_str()), 0);
    auto first = Open();
    // A hard link in another folder is the same file under a name of its own.
    prefs_test::TempDir elsewhere;
    ASSERT_TRUE(elsewhere.Ok());
    ASSERT_EQ(::link(Path().c_str(), elsewhere.File("copy.sqlite").c_str()), 0);
    ASSERT_TRUE(first);
    first->SetInt("TotalCoin", 100);

    // Every spelling of the same save is the same save.
    for (const std::string& spelling :
         {Path(), dir.Path() + "/./prefs.sqlite", dir.File("link.sqlite"), elsewhere.File("copy.sqlite")}) {
        SCOPED_TRACE(spelling);
        std::string whyNot;
        EXPECT_FALSE(SqlitePreferenceStore::Open(spelling, whyNot));
        EXPECT_NE(whyNot.find("another running game"), std::string::npos) << whyNot;

        LogCapture log;
        auto second = OpenPreferenceStore(spelling);
        ASSERT_NE(dynamic_cast<MemoryPreferenceStore*>(second.get()), nullptr);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("another running game"), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find("in memory"), std::string::npos) << log.Errors()[0];
        // The second game wins too; its win stays in its own memory.
        second->SetInt("TotalCoin", second->GetInt("TotalCoin") + 30);
    }
    first->SetInt("TotalCoin", first->GetInt("TotalCoin") + 50);
    first.reset();

    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.sqlite", "prefs.sqlite"}))
        << "the game leaves no file of its own beside the save";
    auto next = Open();
    ASSERT_TRUE(next) << "a closed game leaves the save free";
    EXPECT_EQ(next->GetInt("TotalCoin"), 150);
}

// The child stands for a game that opened the save and then crashed: the OS lets go of its lock.
TEST_F(SaveOwnershipTest, AGameKilledWhileHoldingTheSaveLeavesItFreeForTheNextGame) {
    // The pipe tells the parent when the child holds the save, so no sleep or guess about timing
    // is needed.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(fds[0]);
        std::string whyNot;
        auto store = SqlitePreferenceStore::Open(Path(), whyNot);
        // _exit skips destructors. A normal return would run the fixture's clean-up in the child
        // and delete the folder the parent is still using. Codes 3 and 4 tell a failed open from a
        // failed write to the pipe.
        if (!store) ::_exit(3);
        // Written before the ready byte is sent, so the call has returned by the time the parent
        // may kill the child.
        store->SetInt("Level", 4);
        char ready = 1;
        if (::write(fds[1], &ready, 1) != 1) ::_exit(4);
        // pause returns after a handled signal, hence the loop. The child never leaves it by
        // itself, so its store is never closed in the ordinary way.
        for (;;) ::pause();
    }
    ::close(fds[1]);
    char ready = 0;
    // The parent has closed its own write end, so a child that dies early makes read return 0 at
    // once instead of blocking forever.
    ASSERT_EQ(::read(fds[0], &ready, 1), 1) << "the child could not open the save";
    ::close(fds[0]);

    std::string whyNot;
    EXPECT_FALSE(SqlitePreferenceStore::Open(Path(), whyNot)) << "the child holds the save";
    EXPECT_NE(whyNot.find("another running game"), std::string::npos) << whyNot;

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting reaps the child and makes sure it has ended before the save is opened again; without
    // it the next Open could race with the dying process.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with status " << status;

    auto store = Open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Level"), 4);
}

// The sqlite3 tool holding a write transaction: writes go on at once, held back in order.
TEST_F(SaveOwnershipTest, WritesWhileAnotherProgramHoldsTheFileAreHeldBackAndLandTogetherLater) {
    auto store = Open();
    ASSERT_TRUE(store);
    store->SetInt("Coins", 1);
    RawDb tool(Path());
    ASSERT_TRUE(tool.Ok());
    // BEGIN IMMEDIATE takes SQLite's write lock at once without changing a row. In WAL mode
    // reading stays possible, so the tool can still query below.
    ASSERT_EQ(tool.Exec("BEGIN IMMEDIATE"), "");

    LogCapture log;
    for (int coins = 2; coins <= 60; ++coins) store->SetInt("Coins", coins);
    store->SetFloat("Volume", 0.5f);
    store->SetInt("Level", 7);
    // 59 writes of Coins and two of other keys give one error, not 61, and each key is listed
    // once, in the order it was first held back.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("held back"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(store->HeldBack(), (std::vector<std::string>{"Coins", "Volume", "Level"}));
    EXPECT_EQ(store->GetInt("Coins"), 60) << "reads see the held-back values";
    EXPECT_EQ(store->GetFloat("Volume"), 0.5f);
    EXPECT_EQ(tool.Query("SELECT value FROM prefs WHERE key = 'Coins'"), "1");

    ASSERT_EQ(tool.Exec("COMMIT"), "");
    // An ordinary write after the lock is gone carries the held-back values with it: this one call
    // leaves all four keys in the file and the list empty.
    store->SetInt("Diamonds", 3);
    EXPECT_TRUE(store->HeldBack().empty());
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(tool.Query("SELECT group_concat(key || '=' || value, ' ') FROM (SELECT * FROM prefs ORDER BY key)"),
              "Coins=60 Diamonds=3 Level=7 Volume=0.5");
}

TEST_F(SaveOwnershipTest, HeldBackWritesLandAtCloseOrAreReportedLostWithoutHarmToEarlierOnes) {
    for (bool freedBeforeClose : {true, false}) {
        SCOPED_TRACE(freedBeforeClose ? "freed before close" : "still held at close");
        {
            auto store = Open();
            ASSERT_TRUE(store);
            store->SetInt("Coins", 1);
        }
        LogCapture log;
        {
            // The capture outlives this block, so errors logged while the store closes are counted
            // as well.
            auto store = Open();
            ASSERT_TRUE(store);
            RawDb tool(Path());
            ASSERT_TRUE(tool.Ok());
            ASSERT_EQ(tool.Exec("BEGIN IMMEDIATE"), "");
            store->SetInt("Coins", 9);
            store->SetInt("Level", 2);
            ASSERT_EQ(store->HeldBack().size(), 2u);
            if (freedBeforeClose) {
                ASSERT_EQ(tool.Exec("COMMIT"), "");
                EXPECT_TRUE(store->Flush());
            } else {
                EXPECT_FALSE(store->Flush());
            }
            // Closed by hand while the tool is still open. At the end of the block the tool,
            // declared later, would be destroyed first and end its transaction, and the "still
            // held at close" round would close on a free file.
            store.reset();
        }
        // The first error reports that writes are held back. The second comes only when the store
        // closes with the file still locked.
        ASSERT_EQ(log.Errors().size(), freedBeforeClose ? 1u : 2u);
        if (!freedBeforeClose) {
            EXPECT_NE(log.Errors()[1].find("2 saves never reached"), std::string::npos) << log.Errors()[1];
            EXPECT_NE(log.Errors()[1].find("'Coins', 'Level'"), std::string::npos) << log.Errors()[1];
        }
        auto store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("Coins"), freedBeforeClose ? 9 : 1);
        // The default of -1 shows that Level was never saved, which the held round expects along
        // with the old Coins value of 1.
        EXPECT_EQ(store->GetInt("Level", -1), freedBeforeClose ? 2 : -1);
        // Closed before the file is removed, so the next round starts with no save and no open
        // store.
        store.reset();
        ::unlink(Path().c_str());
    }
}

}  // namespace
}  // namespace ff
