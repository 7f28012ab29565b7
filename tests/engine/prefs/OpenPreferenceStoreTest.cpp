// Finding and opening the preference file: the default location, private folders, and the fallback to
// memory that leaves an unusable file exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/OpenPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/FileModesHold.h"

namespace ff {
namespace {

using prefs_test::Mode;
using prefs_test::RawDb;
using prefs_test::ReadBytes;
using prefs_test::ScopedEnv;
using prefs_test::TempDir;
using prefs_test::WriteBytes;

// Exercises OpenPreferenceStore and DefaultPreferencePath on files and folders made for each test.
// A table of unusable paths drives one parameterised test: a case builds the obstacle, the test
// records what is on disk, opens the path, and then requires a memory store, a single error and an
// unchanged disk. The remaining tests cover a read-only file, an empty one, the environment
// lookup, folder modes and odd file names. The umask and the working directory belong to the whole
// process, so destructors put them back when a test ends.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : _old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(_old); }

private:
    mode_t _old;
};

// A file of ours with enough rows for several pages, then closed so it is all in the main file.
void MakeStoreFile(const std::string& path) {
    std::string whyNot;
    auto store = SqlitePreferenceStore::Open(path, whyNot);
    // A failed ASSERT returns only from this helper, so callers need ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_TRUE(store) << whyNot;
    for (int i = 0; i < 300; ++i) {
        // The 300 keys alone come to 13,390 bytes, more than three 4096-byte pages, so the damage
        // done by the cases below reaches pages with rows.
        store->SetInt("a rather long key so the rows fill pages #" + std::to_string(i), i);
    }
}

// Builds the database over a raw connection, so its tables are not ones the store laid out. An
// empty string from Exec counts as success.
void MakeRawDb(const std::string& path, const std::string& sql) {
    RawDb db(path);
    ASSERT_TRUE(db.Ok());
    ASSERT_EQ(db.Exec(sql), "");
}

struct UnusableCase {
    const char* name;
    // Makes the thing in the way inside `dir`; returns the path to open and the file to compare.
    std::function<std::pair<std::string, std::string>(const TempDir& dir)> make;
    // Matched as a substring of the logged error, so the wording around it may change but this
    // fragment may not.
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as UnusableCase.
void PrintTo(const UnusableCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<UnusableCase> UnusableCases() {
    return {
        {"TextFile",
         [](const TempDir& dir) {
             WriteBytes(dir.File("prefs.sqlite"), "Biome=2\nVolume=0.5\nnot a database at all, just notes\n");
             return std::pair{dir.File("prefs.sqlite"), dir.File("prefs.sqlite")};
         },
         "not a database"},
        {"CorruptPages",
         [](const TempDir& dir) {
             MakeStoreFile(dir.File("prefs.sqlite"));
             // Bytes 0 to 4095 stay intact, so the file still starts as a proper database and the
             // damage shows only in later pages.
             std::string bytes = ReadBytes(dir.File("prefs.sqlite"));
             // Scribble over the b-tree pages after the schema page.
             for (std::size_t i = 4096; i < bytes.size() && i < 4 * 4096; i += 7) bytes[i] = '\x5a';
             WriteBytes(dir.File("prefs.sqlite"), bytes);
             return std::pair{dir.File("prefs.sqlite"), dir.File("prefs.sqlite")};
         },
         "damaged"},
        {"Truncated",
         [](const TempDir& dir) {
             MakeStoreFile(dir.File("prefs.sqlite"));
             std::string bytes = ReadBytes(dir.File("prefs.sqlite"));
             // The first page survives the cut, but it describes a file twice as long as what is
             // left.
             WriteBytes(dir.File("prefs.sqlite"), bytes.substr(0, bytes.size() / 2));
             return std::pair{dir.File("prefs.sqlite"), dir.File("prefs.sqlite")};
         },
         "damaged"},
        {"ForeignPrefsTable",
         [](const TempDir& dir) {
             // The table has the expected name but other columns, so finding `prefs` by name is
             // not enough to accept the file.
             MakeRawDb(dir.File("scores.db"),
                       "CREATE TABLE prefs(name TEXT, score INTEGER); "
                       "INSERT INTO prefs VALUES('ada', 3);");
             return std::pair{dir.File("scores.db"), dir.File("scores.db")};
         },
         "wrong shape"},
        {"ForeignDatabase",
         [](const TempDir& dir) {
             // A sound database without a `prefs` table must be refused, not given one. Only an
             // empty file may become a save, as AnEmptyFileBecomesTheSave shows.
             MakeRawDb(dir.File("notes.db"),
                       "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); "
                       "INSERT INTO notes(body) VALUES('buy milk');");
             return std::pair{dir.File("notes.db"), dir.File("notes.db")};
         },
         "another program"},
        {"PrefsIsAView",
         [](const TempDir& dir) {
             // Here the name `prefs` exists but belongs to a view over another table.
             MakeRawDb(dir.File("other.db"),
                       "CREATE TABLE t(key TEXT PRIMARY KEY, kind TEXT, value); "
                       "CREATE VIEW prefs AS SELECT * FROM t;");
             return std::pair{dir.File("other.db"), dir.File("other.db")};
         },
         "view"},
        {"Folder",
         [](const TempDir& dir) {
             ::mkdir(dir.File("prefs.sqlite").c_str(), 0700);
             // A folder has no bytes to compare, so the file inside it is watched instead.
             WriteBytes(dir.File("prefs.sqlite") + "/keep", "mine");
             return std::pair{dir.File("prefs.sqlite"), dir.File("prefs.sqlite") + "/keep"};
         },
         "folder"},
        {"FileWhereTheFolderShouldBe",
         [](const TempDir& dir) {
             WriteBytes(dir.File("fortfall"), "a file, not a folder");
             // The path to open lies beneath a plain file, so its parent folder can neither be
             // used nor created.
             return std::pair{dir.File("fortfall") + "/prefs.sqlite", dir.File("fortfall")};
         },
         "not a folder"},
    };
}

class UnusableFile : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableFile, FallsBackToMemoryWithOneErrorAndLeavesTheFileAsItWas) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    std::pair<std::string, std::string> paths;
    // Catches a failed ASSERT inside `make`, which would otherwise let the test go on with a
    // half-built case.
    ASSERT_NO_FATAL_FAILURE(paths = GetParam().make(dir));
    const auto& [path, watched] = paths;
    const std::string before = ReadBytes(watched);
    const std::vector<std::string> namesBefore = dir.Names();

    // Capturing starts after the case is built, so the count below covers the opening and not the
    // setup.
    LogCapture log;
    auto store = OpenPreferenceStore(path);
    ASSERT_TRUE(store);
    // Both kinds of store come back through the same interface, so the cast is what tells the
    // fallback from a SQLite store.
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(store.get()), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(path), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find(GetParam().reason), std::string::npos) << log.Errors()[0];

    store->SetInt("Biome", 2);
    EXPECT_EQ(store->GetInt("Biome"), 2);
    // Closing the store before comparing means that anything written on close would be noticed
    // too.
    store.reset();
    EXPECT_EQ(ReadBytes(watched), before);
    EXPECT_EQ(dir.Names(), namesBefore) << "no journal, WAL or other file may be left behind";
}

// The case name becomes part of the test name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableFile, ::testing::ValuesIn(UnusableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenPreferenceStore, AWriteProtectedFileFallsBackUntouched) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    ASSERT_NO_FATAL_FAILURE(MakeStoreFile(dir.File("prefs.sqlite")));
    // The mode changes only after the rows are written. 0400 still lets the owner read, so writing
    // is the only thing denied.
    ASSERT_EQ(::chmod(dir.File("prefs.sqlite").c_str(), 0400), 0);
    const std::string before = ReadBytes(dir.File("prefs.sqlite"));

    // The tests run as root: without this the mode would stop nothing.
    fortfall::test::FileModesHold modes;
    ASSERT_TRUE(modes.ok()) << modes.error();
    LogCapture log;
    auto store = OpenPreferenceStore(dir.File("prefs.sqlite"));
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(store.get()), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("read-only"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(ReadBytes(dir.File("prefs.sqlite")), before);
}

TEST(OpenPreferenceStore, AnEmptyFileBecomesTheSave) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // SQLite treats a zero-length file as a new, empty database, so there is no foreign content to
    // protect.
    WriteBytes(dir.File("prefs.sqlite"), "");
    {
        auto store = OpenPreferenceStore(dir.File("prefs.sqlite"));
        ASSERT_NE(dynamic_cast<SqlitePreferenceStore*>(store.get()), nullptr);
        store->SetInt("Biome", 1);
    }
    // The first store was closed at the end of its block, so the value has to come from the file.
    EXPECT_EQ(OpenPreferenceStore(dir.File("prefs.sqlite"))->GetInt("Biome"), 1);
}

// nullopt leaves a variable unset, while "" sets it to nothing; the table covers both.
struct DefaultPathCase {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
};

// An empty or relative value counts as unset. With XDG_DATA_HOME "relative/data" and HOME
// "/home/p" the path falls under /home/p/.local/share, and a relative HOME on its own gives an
// empty path.
TEST(OpenPreferenceStore, DefaultPathFollowsXdgDataHomeThenHome) {
    const DefaultPathCase cases[] = {
        {"/data", "/home/p", "/data/fortfall/prefs.sqlite"},
        {std::nullopt, "/home/p", "/home/p/.local/share/fortfall/prefs.sqlite"},
        {"", "/home/p", "/home/p/.local/share/fortfall/prefs.sqlite"},
        {"relative/data", "/home/p", "/home/p/.local/share/fortfall/prefs.sqlite"},
        {"/data", std::nullopt, "/data/fortfall/prefs.sqlite"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "", ""},
        {std::nullopt, "relative/home", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.dataHome.value_or("(unset)") +
                     " HOME=" + c.home.value_or("(unset)"));
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultPreferencePath(), c.expected);
    }
}

TEST(OpenPreferenceStore, WithoutAnyHomeTheGameGoesOnInMemory) {
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    LogCapture log;
    // An empty argument asks for the default path. With both variables unset there is none, so the
    // error has to mention HOME.
    auto store = OpenPreferenceStore("");
    EXPECT_NE(dynamic_cast<MemoryPreferenceStore*>(store.get()), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("HOME"), std::string::npos) << log.Errors()[0];
}

TEST(OpenPreferenceStore, TheDefaultFolderIsCreatedPrivateAndTheFileReopened) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // Folders that exist keep their modes; the umask must not widen or narrow the ones made here.
    ASSERT_EQ(::mkdir(dir.File("home").c_str(), 0755), 0);
    // mkdir's mode is reduced by the current umask, for example to 0700 under 077, so chmod sets
    // exactly 0755.
    ASSERT_EQ(::chmod(dir.File("home").c_str(), 0755), 0);
    // With no mask, a folder created with 0777 would stay 0777, so the 0700 checks below pass only
    // if the code asks for private folders itself.
    ScopedUmask umask(0);
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", dir.File("home"));

    const std::string share = dir.File("home/.local/share");
    {
        LogCapture log;
        auto store = OpenPreferenceStore("");
        EXPECT_TRUE(log.Errors().empty());
        ASSERT_NE(dynamic_cast<SqlitePreferenceStore*>(store.get()), nullptr);
        store->SetInt("Biome", 3);
    }
    EXPECT_EQ(Mode(dir.File("home")), 0755u);
    EXPECT_EQ(Mode(dir.File("home/.local")), 0700u);
    EXPECT_EQ(Mode(share), 0700u);
    EXPECT_EQ(Mode(share + "/fortfall"), 0700u);
    EXPECT_TRUE(std::filesystem::is_regular_file(share + "/fortfall/prefs.sqlite"));

    // This second open finds the folders and the file already there and must read the saved value
    // back.
    auto store = OpenPreferenceStore("");
    EXPECT_EQ(store->GetInt("Biome"), 3);
}

TEST(OpenPreferenceStore, PathsThatLookSpecialToSqliteAreOrdinaryFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    // A bare name on the command line is relative to where the game was started.
    struct WorkingDir {
        // Initialised before the constructor body runs, so it holds the folder from before the
        // change. The object is declared after `dir` and destroyed first, so the process has left
        // the temporary folder before `dir` goes away.
        std::filesystem::path old = std::filesystem::current_path();
        explicit WorkingDir(const std::string& to) { std::filesystem::current_path(to); }
        ~WorkingDir() {
            // The overload taking an error code does not throw on a failed change, as a throw from
            // a destructor would end the program.
            std::error_code ignored;
            std::filesystem::current_path(old, ignored);
        }
    } workingDir(dir.Path());
    // SQLite itself reads the first name as a database in memory and, where URI names are enabled,
    // the second one too. Neither would leave a file behind.
    for (const std::string name : {":memory:", "file:prefs.sqlite?mode=memory"}) {
        SCOPED_TRACE(name);
        {
            auto store = OpenPreferenceStore(name);
            ASSERT_NE(dynamic_cast<SqlitePreferenceStore*>(store.get()), nullptr);
            store->SetInt("Biome", 4);
        }
        // A file with that literal name, and a value that outlives the first store, show that the
        // name was taken as a plain path.
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.File(name)));
        EXPECT_EQ(OpenPreferenceStore(name)->GetInt("Biome"), 4);
    }
}

}  // namespace
}  // namespace ff
