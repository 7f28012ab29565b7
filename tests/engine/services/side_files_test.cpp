// The files the local services keep beside the save (services.cfg, consent.txt, analytics.jsonl,
// advertpacing.txt) as someone else may have left them: each kind of wrong file gets one line and the
// defaults, ends no run, hangs nothing, and nothing is read or written through it outside the save folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "../core/TestSupport.h"
#include "engine/adverts/LocalAdPacing.h"
#include "engine/analytics/LocalAnalytics.h"
#include "engine/consent/LocalConsentService.h"
#include "engine/core/Log.h"
#include "engine/servicesettings/ServiceSettings.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// Puts a wrong file under the name each local service uses, starts the service on it, and counts
// the error lines it logs. The fixture gives every test its own temporary tree with a save folder
// and, beside it, a folder with one outside file whose content must not change. The tests walk the
// same table of wrong files: clear the name, make the wrong thing, start capturing the log, then
// construct the service. The last test turns this round and shows that links staying within the
// save folder work for both reading and writing.
class SideFilesTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test's name keep test runs side by side out of each other's
        // folders; the remove_all() below clears what an earlier run with the same name left
        // behind.
        base = fs::temp_directory_path() / ("fortfall-side-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "save");
        fs::create_directories(base / "elsewhere");
        // The tests compare this text after a service has run, so a write, an append or a
        // truncation through a link would show.
        std::ofstream(Outside()) << "root:x:0:0\n";
    }
    void TearDown() override {
        // The engine goes down before the folder is deleted, so nothing it still does at shutdown
        // meets a missing path.
        EngineTest::TearDown();
        fs::remove_all(base);
    }
    std::string InSave(const char* name) const { return (base / "save" / name).string(); }
    std::string Outside() const { return (base / "elsewhere/passwd").string(); }
    // Returns the whole file, or an empty string when it cannot be opened, so a deleted outside
    // file also fails the comparison.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path base;
};

// One row of the table. `make` expects the name to be free, because mkfifo() and symlink() fail on
// an existing path.
struct WrongFile {
    const char* name;
    // Puts the wrong thing at `path`; `outside` is a file outside the save folder.
    std::function<void(const std::string& path, const std::string& outside)> make;
    // A piece of the message the log line must contain, so that the file is refused for the right
    // reason and not just refused.
    const char* why;
};

// A plain open of the fifo for reading would wait for a writer, and /dev/zero never ends, so those
// rows would hang a service that simply reads. The link to the device is expected to be refused
// for where it leads, not for what it is. The oversized row is 5 << 20 = 5,242,880 bytes.
const WrongFile kWrongFiles[] = {
    {"fifo", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "not a regular file"},
    {"link to a device",
     [](const std::string& p, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
     "leads out of"},
    {"link out of the folder",
     [](const std::string& p, const std::string& o) { ASSERT_EQ(::symlink(o.c_str(), p.c_str()), 0); },
     "leads out of"},
    {"folder", [](const std::string& p, const std::string&) { fs::create_directories(p); }, "it is a folder"},
    {"oversized",
     [](const std::string& p, const std::string&) { std::ofstream(p) << std::string(5u << 20, '#'); },
     "larger than"},
};

TEST_F(SideFilesTest, AWrongSettingsFileIsOneLineAndTheDefaults) {
    for (const WrongFile& w : kWrongFiles) {
        SCOPED_TRACE(w.name);
        const std::string path = InSave("services.cfg");
        // remove_all() deletes a link itself and not its target, so the outside file survives from
        // row to row; it also takes away the folder row.
        fs::remove_all(path);
        w.make(path, Outside());
        LogCapture log;
        ServiceSettings settings;
        EXPECT_FALSE(settings.ReadFile(path));
        // Asserted, not expected: the next line indexes the first error and must not run on an
        // empty list.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(w.why), std::string::npos) << log.Errors()[0];
        EXPECT_FALSE(settings.Raw("consent.update"));
    }
}

TEST_F(SideFilesTest, AWrongConsentFileIsOneLineTheQuestionAgainAndTheChoiceIsStoredInItsPlace) {
    for (const WrongFile& w : kWrongFiles) {
        SCOPED_TRACE(w.name);
        const std::string path = InSave("consent.txt");
        fs::remove_all(path);
        w.make(path, Outside());
        LogCapture log;
        LocalConsentSettings settings = LocalConsentSettings::Defaults();
        settings.statusFile = path;
        {
            // This service only reads: it reports the file and falls back to asking. Its scope
            // ends before the second one starts, so each meets the wrong file on its own, which
            // makes the two lines counted below.
            LocalConsentService service(settings);
            EXPECT_EQ(service.Status(), ConsentStatus::Undetermined);
        }
        // A status set at start-up is stored over whatever stood at the name, never through it.
        settings.startStatus = ConsentStatus::NotRequired;
        LocalConsentService service(settings);
        ASSERT_GE(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(w.why), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(Read(Outside()), "root:x:0:0\n");
        EXPECT_EQ(log.Errors().size(), 2u) << "one line for each service that met the file";
        // A folder is not replaced by the stored status, so that row stops at the error count. For
        // the others symlink_status() looks at the name itself, so a link left in place would fail
        // even if it led to a regular file.
        if (std::string(w.name) != "folder") {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            // Built from the defaults without the start status, so NotRequired can only have come
            // from the stored file.
            LocalConsentSettings again = LocalConsentSettings::Defaults();
            again.statusFile = path;
            EXPECT_EQ(LocalConsentService(again).Status(), ConsentStatus::NotRequired);
        }
    }
}

TEST_F(SideFilesTest, AWrongEventsFileIsOneLineAndNoEventIsWrittenThroughIt) {
    for (const WrongFile& w : kWrongFiles) {
        if (std::string(w.name) == "oversized") continue;  // a long events file takes more events
        SCOPED_TRACE(w.name);
        const std::string path = InSave("analytics.jsonl");
        fs::remove_all(path);
        w.make(path, Outside());
        LogCapture log;
        LocalAnalytics analytics(path);
        // Collection is switched on so that a count of zero means the file was refused, not that
        // events were off.
        analytics.SetCollectionEnabled(true);
        analytics.LogEvent("level_start");
        analytics.LogEvent("level_win");
        EXPECT_EQ(analytics.eventsWritten(), 0);
        // Two events were logged but one error is allowed: the refusal is reported once, not for
        // each event.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(w.why), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(Read(Outside()), "root:x:0:0\n");
    }
    // A hard link is another name of a file that may be anywhere on the disk.
    const std::string path = InSave("analytics.jsonl");
    // The loop leaves a folder at this name, and link() fails when the name is taken.
    fs::remove_all(path);
    // To a check of the path this is a regular file inside the save folder, with no link to
    // follow. It still shares its content with the outside file, so an append here would change
    // that one.
    ASSERT_EQ(::link(Outside().c_str(), path.c_str()), 0);
    LogCapture log;
    LocalAnalytics analytics(path);
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("level_start");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(Read(Outside()), "root:x:0:0\n");
}

TEST_F(SideFilesTest, AWrongAdvertPacingFileIsOneLineAndPlayTimeCountsFromNow) {
    for (const WrongFile& w : kWrongFiles) {
        SCOPED_TRACE(w.name);
        const std::string path = InSave("advertpacing.txt");
        fs::remove_all(path);
        w.make(path, Outside());
        LogCapture log;
        AdPacingSettings settings = AdPacingSettings::Defaults();
        settings.file = path;
        LocalAdPacing pacing(settings);
        // A start from zero, with up to a second allowed for the time the test itself takes.
        EXPECT_LT(pacing.playSeconds(), 1.0);
        // Noting an advert after the refused read must neither add a second line nor write through
        // the link.
        pacing.NoteInterstitialShown();
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(w.why), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(Read(Outside()), "root:x:0:0\n");
    }
}

// A link that stays inside the save folder is followed: a player may keep the file under another name.
TEST_F(SideFilesTest, ALinkInsideTheSaveFolderIsFollowed) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // ReadFile() opens it.
    std::ofstream(InSave("settings-mine.cfg")) << "consent.update = fail\n";
    // A relative target is resolved from the link's own folder, so this leads to
    // save/settings-mine.cfg.
    ASSERT_EQ(::symlink("settings-mine.cfg", InSave("services.cfg").c_str()), 0);
    // Creates the empty target, so the link made next does not dangle.
    std::ofstream(InSave("events-mine.jsonl")) << "";
    ASSERT_EQ(::symlink("events-mine.jsonl", InSave("analytics.jsonl").c_str()), 0);
    LogCapture log;
    ServiceSettings settings;
    EXPECT_TRUE(settings.ReadFile(InSave("services.cfg")));
    EXPECT_EQ(settings.Raw("consent.update").value_or(""), "fail");
    LocalAnalytics analytics(InSave("analytics.jsonl"));
    analytics.SetCollectionEnabled(true);
    analytics.LogEvent("level_start");
    EXPECT_EQ(analytics.eventsWritten(), 1);
    // Read under the target's own name: the event went through the link and did not replace it
    // with a new file.
    EXPECT_NE(Read(InSave("events-mine.jsonl")).find("level_start"), std::string::npos);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace ff
