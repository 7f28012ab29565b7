// A game killed mid-write must leave a sound file that holds every write it had acknowledged, and never
// half of a transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace ff {
namespace {

using prefs_test::RawDb;
using prefs_test::TempDir;

// The child writes two keys per step (a new key and an overwritten one) and reports each finished step
// through the pipe; it never stops on its own.
[[noreturn]] void WriteUntilKilled(const std::string& path, int reportFd) {
    std::string whyNot;
    auto store = SqlitePreferenceStore::Open(path, whyNot);
    if (!store) ::_exit(3);
    for (int step = 0;; ++step) {
        store->SetInt("k" + std::to_string(step), step);
        store->SetFloat("last", static_cast<float>(step));
        if (::write(reportFd, &step, sizeof step) != static_cast<ssize_t>(sizeof step)) ::_exit(4);
    }
}

// Each step is a purchase: the coins go down by the price, the level goes up and the item is owned, as one
// transaction. However the kill falls, the file holds whole purchases only.
[[noreturn]] void BuyUntilKilled(const std::string& path, int reportFd) {
    std::string whyNot;
    auto store = SqlitePreferenceStore::Open(path, whyNot);
    if (!store) ::_exit(3);
    for (int step = 1;; ++step) {
        store->BeginTransaction();
        store->SetFloat("TotalCoin", 1000000.0f - 7.0f * static_cast<float>(step));
        store->SetInt("Item" + std::to_string(step), 1);
        store->SetInt("Level", step);
        store->EndTransaction();
        if (step % 16 == 0) store->AfterFrame();
        if (::write(reportFd, &step, sizeof step) != static_cast<ssize_t>(sizeof step)) ::_exit(4);
    }
}

// Runs `writer` (one of the above) in a child on the save at `path`, kills it once it has reported step
// `killAfter`, and returns the last step it reported: the newest write the game was told had succeeded.
// The kill lands while the child is already on its next writes; its reports keep coming until it is gone.
int KillWriterAfter(void (*writer)(const std::string&, int), const std::string& path, int killAfter, int none) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    EXPECT_NE(child, -1);
    if (child == 0) {
        ::close(fds[0]);
        writer(path, fds[1]);
        ::_exit(5);
    }
    ::close(fds[1]);
    int acknowledged = none;
    int step = 0;
    while (::read(fds[0], &step, sizeof step) == static_cast<ssize_t>(sizeof step)) {
        acknowledged = step;
        if (step == killAfter) ::kill(child, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    return acknowledged;
}

TEST(PrefsCrashSafety, AWriterKilledMidWriteKeepsEveryAcknowledgedWrite) {
    // Kill points spread over the first checkpoint (about 1000 WAL pages) and beyond.
    for (int killAfter : {5, 120, 480, 900, 1400}) {
        SCOPED_TRACE("killed after step " + std::to_string(killAfter));
        TempDir dir;
        ASSERT_TRUE(dir.Ok());
        const std::string path = dir.File("prefs.sqlite");
        const int acknowledged = KillWriterAfter(WriteUntilKilled, path, killAfter, -1);
        ASSERT_GE(acknowledged, killAfter);

        {
            RawDb check(path);
            ASSERT_TRUE(check.Ok());
            EXPECT_EQ(check.Query("PRAGMA integrity_check"), "ok");
        }
        std::string whyNot;
        auto store = SqlitePreferenceStore::Open(path, whyNot);
        ASSERT_TRUE(store) << whyNot;
        int missing = 0;
        for (int i = 0; i <= acknowledged; ++i) {
            if (store->GetInt("k" + std::to_string(i), -1) != i) ++missing;
        }
        EXPECT_EQ(missing, 0) << "of " << acknowledged + 1 << " acknowledged steps";
        EXPECT_GE(store->GetFloat("last", -1.0f), static_cast<float>(acknowledged));
    }
}

TEST(PrefsCrashSafety, AWriterKilledMidTransactionLeavesWholeEventsOnly) {
    for (int killAfter : {3, 70, 400, 1100}) {
        SCOPED_TRACE("killed after step " + std::to_string(killAfter));
        TempDir dir;
        ASSERT_TRUE(dir.Ok());
        const std::string path = dir.File("prefs.sqlite");
        const int acknowledged = KillWriterAfter(BuyUntilKilled, path, killAfter, 0);

        std::string whyNot;
        auto store = SqlitePreferenceStore::Open(path, whyNot);
        ASSERT_TRUE(store) << whyNot;
        const int level = store->GetInt("Level");
        EXPECT_GE(level, acknowledged);
        EXPECT_EQ(store->GetFloat("TotalCoin"), 1000000.0f - 7.0f * static_cast<float>(level));
        EXPECT_EQ(store->GetInt("Item" + std::to_string(level)), 1);
        EXPECT_EQ(store->GetInt("Item" + std::to_string(level + 1), -1), -1);
    }
}

}  // namespace
}  // namespace ff
