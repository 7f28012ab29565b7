// The save as a hostile user or a broken machine meets it, through the real app: outputs that would
// write over it, files beside it that are not what they claim, a second game on another name of it, a
// lock held by another program, and every way a run ends.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "AppRun.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using fortfall::test::GameRun;

class SavesScenarioTest : public fortfall::test::AppRun {
protected:
    // What the save file holds, as the report lists the game's view: key to value.
    std::map<std::string, double> FileRows() {
        std::string whyNot;
        auto store = ff::SqlitePreferenceStore::Open(Prefs(), whyNot);
        EXPECT_TRUE(store) << whyNot;
        std::map<std::string, double> rows;
        if (store) {
            for (const ff::PrefEntry& e : store->Entries()) rows[e.key] = e.value;
        }
        return rows;
    }
    static std::map<std::string, double> ReportRows(const GameRun& r) {
        std::map<std::string, double> rows;
        if (r.report.is_object()) {
            for (const auto& [key, value] : r.report["prefs"].items()) rows[key] = value.get<double>();
        }
        return rows;
    }
    // A save with some progress on it, and the bytes it holds.
    std::string MakeSave() {
        GameRun r = Game("--headless --scene 1 --autoplay --until outcome --prefs " + Prefs());
        EXPECT_EQ(r.status, 0) << r.err;
        return Read(Prefs());
    }
};

TEST_F(SavesScenarioTest, EveryOutputThatWouldWriteIntoTheSaveOrItsJournalsIsRefusedBeforeTheRun) {
    const std::string before = MakeSave();
    const std::string save = Prefs();
    ASSERT_EQ(::symlink(save.c_str(), (dir / "save-link").c_str()), 0);
    ASSERT_EQ(::link(save.c_str(), (dir / "save-hard").c_str()), 0);
    ASSERT_EQ(::symlink((save + "-wal").c_str(), (dir / "wal-link").c_str()),
              0);  // dangling until a game runs
    fs::create_directories(dir / "sub");
    struct Case {
        std::string flag, path;
    };
    for (const Case& c :
         {Case{"--report", save}, Case{"--record", save},
          Case{"--record", (dir / "sub/../prefs.sqlite").string()},
          Case{"--record", (dir / "save-link").string()}, Case{"--screenshot", (dir / "save-hard").string()},
          Case{"--report", save + "-wal"}, Case{"--record", save + "-shm"},
          Case{"--stats", save + "-journal"}, Case{"--layout-report", save + "-wal"},
          Case{"--record", (dir / "wal-link").string()}}) {
        GameRun r = Game("--headless --scene 1 --seconds 2 --prefs " + save + " " + c.flag + " " + c.path);
        EXPECT_EQ(r.status, 2) << c.flag << " " << c.path << "\n" << r.err;
        EXPECT_NE(r.err.find(c.flag + " names the save"), std::string::npos) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_EQ(Read(save), before) << c.flag << " " << c.path;
    }
    // The default save, named by another spelling while no --prefs is given.
    GameRun r = Game(
        "--headless --scene 1 --seconds 2 --record " + (dir / "xdg/fortfall/./prefs.sqlite-shm").string(),
        "XDG_DATA_HOME='" + (dir / "xdg").string() + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--record names the save"), std::string::npos) << r.err;
}

TEST_F(SavesScenarioTest, OutputsThatAreNoRegularFileAreRefusedAndTheRecordingFollowsALinkThePlayerNamed) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    for (const std::string flag : {"--record", "--report", "--stats"}) {
        for (const std::string& path : {(dir / "fifo").string(), (dir / "folder").string()}) {
            GameRun r = Game("--headless --scene 1 --seconds 1 --prefs " + Prefs() + " " + flag + " " + path,
                             "timeout 20");
            EXPECT_EQ(r.status, 2) << flag << " " << path << "\n" << r.err;
            EXPECT_EQ(Lines(r.err), 1) << r.err;
        }
    }
    // A recording that cannot be written when the run ends: the run itself completed and is saved.
    GameRun lost = Game("--headless --scene 1 --seconds 1 --prefs " + Prefs() + " --record " +
                        (dir / "gone/rec.txt").string());
    EXPECT_EQ(lost.status, 5) << lost.err;
    EXPECT_EQ(Lines(lost.err), 1) << lost.err;
    EXPECT_EQ(FileRows()["Loading"], 0.0);

    std::ofstream(dir / "old.txt") << "an older recording\n";
    ASSERT_EQ(::symlink("old.txt", (dir / "latest").c_str()), 0);
    GameRun r = Game("--headless --scene 1 --seconds 1 --prefs " + Prefs() + " --record " +
                     (dir / "latest").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "latest"));
    EXPECT_NE(Read(dir / "old.txt").find("fortfall recording"), std::string::npos);
}

// FIFOs where the side files belong: the game neither waits for a writer nor reads for ever, says so
// once per file and plays through consent to home on the defaults.
TEST_F(SavesScenarioTest, FifosBesideTheSaveAreOneLineEachAndTheGamePlaysOn) {
    const char* const names[] = {"services.cfg", "consent.txt", "analytics.jsonl", "advertpacing.txt"};
    for (const char* name : names) {
        ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    }
    GameRun r =
        Game("--headless --autoplay --until home --seconds 120 --prefs " + Prefs() + " --report " + Report(),
             "timeout 60");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.err), 4) << r.err;
    for (const char* name : names) {
        EXPECT_NE(r.err.find(std::string(name) + " (it is not a regular file)"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.report["scene"], 0);
}

// However a run ends short of a crash (its time is up, SIGTERM, the player closing the window, which
// takes the same way out), the quit runs with the store still open: what components write when they
// hear of it lands, and the file then holds exactly what the game held.
TEST_F(SavesScenarioTest, EveryWayARunEndsLeavesTheFileHoldingWhatTheGameHeld) {
    struct Case {
        const char* name;
        std::string args, launcher;
    };
    const Case cases[] = {
        {"time up mid-battle", "--headless --scene 1 --autoplay --seconds 20", ""},
        {"SIGTERM",
         "--headless --autoplay --autoplay-multiplier --autoplay-shop --autoplay-fill --seconds 100000",
         "timeout --preserve-status -s TERM 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Prefs());
        GameRun r = Game(c.args + " --prefs " + Prefs() + " --report " + Report(), c.launcher);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto game = ReportRows(r);
        EXPECT_EQ(game.at("Loading"), 0.0) << "the quit ran";
        EXPECT_EQ(FileRows(), game);
        EXPECT_FALSE(fs::exists(Prefs() + "-wal")) << "the log went with the game";
    }
}

// The sqlite3 tool holding a write transaction on the save for the whole run: the game plays exactly as
// on a free file (every write is read back at once), says once that it holds writes back, and at its
// end says they are lost; the file keeps what it held before, with no part of the run in it.
TEST_F(SavesScenarioTest, AFileLockedForTheWholeRunChangesNothingOfThePlayAndNothingOfTheFile) {
    MakeSave();
    const std::string run = "--headless --scene 1 --autoplay --autoplay-multiplier --levels 1 --prefs " +
                            Prefs() + " --report " + Report();
    fs::copy_file(Prefs(), dir / "start.sqlite");
    GameRun free = Game(run);
    ASSERT_EQ(free.status, 0) << free.err;
    fs::copy_file(dir / "start.sqlite", Prefs(), fs::copy_options::overwrite_existing);
    const std::string before = Read(Prefs());

    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(Prefs().c_str(), &tool), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(tool, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    GameRun locked = Game(run);
    sqlite3_exec(tool, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(tool);
    ASSERT_EQ(locked.status, 0) << locked.err;
    for (const char* key :
         {"frames", "coins", "diamonds", "totalCoins", "totalDiamonds", "multiplier", "prefs"}) {
        EXPECT_EQ(locked.report[key], free.report[key]) << key;
    }
    EXPECT_EQ(Lines(locked.err), 2) << locked.err;
    EXPECT_NE(locked.err.find("held back"), std::string::npos) << locked.err;
    EXPECT_NE(locked.err.find("are lost"), std::string::npos) << locked.err;
    EXPECT_EQ(Read(Prefs()), before);
}

}  // namespace
