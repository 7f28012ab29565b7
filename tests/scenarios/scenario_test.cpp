// Whole-game runs through the headless app on the real scenes, as a player (or the bot) plays them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppRun.h"

namespace {

namespace fs = std::filesystem;
using fortfall::test::GameRun;

// Every test starts the game as a program of its own through Game(arguments, launcher) and judges
// it from outside: by its exit status, its two output streams, the JSON report and the files it
// leaves. The command goes through a shell, so the launcher may be a wrapping program such as
// `timeout` or a plain variable assignment, and paths that could hold spaces need quotes. Runs of
// one test that name Prefs() share one save, and a later run starts from what an earlier one left
// there. The exit status is asserted first where the report is needed, so that a failed run stops
// the test before its fields are read.
class ScenarioTest : public fortfall::test::AppRun {};

TEST_F(ScenarioTest, BadFlagsAndMissingScenesStopWithOneClearLine) {
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    // Status 2 is a command line the game refuses, 3 a scene that does not exist. So 99 gives 3,
    // while 4 gives 2, because that scene is there but needs --dev. A flag can also be well formed
    // and still be refused for what is missing beside it, as --layout-frames 60 is.
    for (const Case& c : {Case{"--frobnicate", 2, "unknown option \"--frobnicate\""}, Case{"--fps zero", 2, "--fps: \"zero\""},
                          Case{"--until dawn", 2, "--until: \"dawn\""}, Case{"--seconds", 2, "--seconds needs a value"},
                          Case{"--safe-insets 10,0,10", 2, "--safe-insets: \"10,0,10\" is not four sizes"},
                          Case{"--layout-frames 60", 2, "--layout-frames needs --layout-report"},
                          Case{"--headless --scene 99 --prefs " + Prefs(), 3, "no scene has build index 99"},
                          Case{"--headless --scene 4 --prefs " + Prefs(), 2, "--scene 4 is the test menu: it opens with --dev only"}}) {
        GameRun r = Game(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // Finding the message is not enough: it would also be found among a page of usage text or
        // follow-on errors.
        EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
    }
    // Help that was asked for is a success: status 0, and the text on standard output rather than
    // on the error stream.
    GameRun help = Game("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--autoplay"), std::string::npos);
}

TEST_F(ScenarioTest, TheEdgesOfTheCommandLineStopCleanlyWithOneLine) {
    fs::create_directories(dir / "folder");
    struct Case {
        std::string args, launcher;
        int status;
        const char* message;
    };
    const std::string prefs = Prefs();
    // The windowed rows strip the variables that could give the game a display on the machine
    // running the tests, and an empty DISPLAY must count the same as an unset one. In the last row
    // the shell's printf turns \033 into a real escape byte, so the game receives a control
    // sequence as its value and must print it back spelled out as the four characters \x1b.
    for (const Case& c : {
             Case{"--headless --seconds 1 --prefs " + prefs + " --report " + prefs, "", 2, "--report names the save"},
             Case{"--headless --seconds 1 --input " + (dir / "folder").string() + " --prefs " + prefs, "", 2, "is not a readable file"},
             Case{"--check-scenes --assets " + (dir / "nothing").string(), "", 2, "scenes.json"},
             Case{"--seconds 1 --prefs " + prefs, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 6, "no display"},
             Case{"--seconds 1 --prefs " + prefs, "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=", 6, "no display"},
             // A display named where no server answers: no window, rather than a game played unseen.
             Case{"--seconds 1 --prefs " + prefs, "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:42", 6,
                  "no window can be opened on the display DISPLAY=':42'"},
             Case{"--fps \"$(printf 'x\\033[2Jy')\"", "", 2, "x\\x1b[2Jy"},
         }) {
        GameRun r = Game(c.args, c.launcher);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
        // The raw byte must be absent as well, since a message holding both the spelled form and
        // the byte itself would pass the search above and still act on the player's terminal.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.args;
    }
    // All rows that name a save name this one, so a single check after the loop covers them all,
    // the windowed ones included.
    EXPECT_FALSE(fs::exists(prefs));  // nothing was written before the clash was found

    // A setting the game cannot use is said at start, even where no scene asks for it.
    GameRun r = Game("--headless --scene 1 --seconds 1 --prefs " + prefs, "FORTFALL_REACHABILITY=-1");
    // Unlike a bad flag, a bad environment setting does not stop the run: it costs one line and
    // the status stays 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ignoring FORTFALL_REACHABILITY='-1'"), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

TEST_F(ScenarioTest, AHeadlessScreenshotRunEndsWithItsPictureAndASignalEndsARunCleanly) {
    // The GL driver keeps a small block for good, out of reach of the leak check's suppressions; this run is
    // about ending, not about leaks.
    GameRun shot = Game("--headless --scene 0 --frames 5 --screenshot " + (dir / "shot.png").string() + " --prefs " + Prefs(),
                        "ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    // A run stopped by SIGTERM quits as a player's does: its report and its save are written.
    GameRun stopped = Game("--headless --scene 1 --autoplay --seconds 100000 --prefs " + Prefs() + " --report " + Report(),
                           "timeout --preserve-status -s TERM 3");
    // With --preserve-status, `timeout` hands on the game's own exit status; without it a run that
    // was cut off would give 124 however well it quit.
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    ASSERT_TRUE(stopped.report.is_object());
    // Game time short of the 100000 seconds asked for shows that the signal ended the run, not its
    // time limit.
    EXPECT_LT(stopped.report["gameSeconds"].get<double>(), 100000.0);
    EXPECT_EQ(stopped.report["prefs"]["Loading"], 0);
}

TEST_F(ScenarioTest, EveryManifestSceneLoads) {
    GameRun r = Game("--check-scenes");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // These words are expected of a good run too, as the status 0 above shows, so finding them
    // does not mean that a scene failed.
    EXPECT_NE(r.out.find("with errors"), std::string::npos);
}

TEST_F(ScenarioTest, BotWinsLevelZeroFromAFreshSaveAndTheWinIsStored) {
    GameRun r = Game("--headless --scene 1 --autoplay --until outcome --seconds 200 --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.err;
    EXPECT_EQ(rep["outcome"], "win");
    EXPECT_GT(rep["agentsFired"].get<int>(), 0);
    EXPECT_GT(rep["fortsFallen"].get<int>(), 0);
    const auto& prefs = rep["prefs"];
    EXPECT_EQ(prefs["LevelCount"], 1);
    EXPECT_EQ(prefs["FillBase"], 1);
    EXPECT_EQ(prefs["Level"], 1);
    EXPECT_EQ(prefs["Loading"], 0);  // the quit ran
    // Above zero first, so that the equality below cannot hold as 0 == 0. The saved total equals
    // the coins of this one run only because the save began empty; on a used save it would be
    // larger.
    EXPECT_GT(prefs["TotalCoin"].get<double>(), 0.0);
    EXPECT_EQ(prefs["TotalCoin"].get<double>(), rep["coins"].get<double>());
    EXPECT_EQ(prefs["TotalDiamond"], rep["diamonds"]);
    EXPECT_GT(rep["sounds"]["Win"].get<int>(), 0);
    bool quitLogged = false;
    // The comparison binds tighter than |=, so one matching line anywhere in the log sets the flag
    // and later lines cannot clear it.
    for (const auto& line : rep["log"]) quitLogged |= line == "Quit";
    EXPECT_TRUE(quitLogged);
}

// The report's wall times: every frame counted once, as play or as loading (the first frame, and the frame
// that loads home with home's first frame), percentiles in order, the slowest frames slowest first, and
// the crowd's update a part of the run's wall time.
TEST_F(ScenarioTest, TheReportTimesEveryFrameOnceAndTheCrowdInsideTheRun) {
    GameRun r = Game("--headless --scene 1 --autoplay --autoplay-multiplier --until home --seconds 300 --prefs " + Prefs() +
                     " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& rep = r.report;
    // Reaching home is a condition for the count of 3 below: a run that ended in the battle would
    // not have the two loading frames that the change of scene adds.
    ASSERT_EQ(rep["scene"], 0) << "the run went home";
    const auto& f = rep["frameWallMs"];
    EXPECT_EQ(f["loadingFrames"], 3);
    // The two groups must add up to the whole: in a run of 1000 frames, 3 are loading and 997 are
    // play. A frame counted twice or dropped breaks the sum.
    EXPECT_EQ(f["frames"].get<long long>() + f["loadingFrames"].get<long long>(), rep["frames"].get<long long>());
    EXPECT_GT(f["median"].get<double>(), 0.0);
    EXPECT_LE(f["median"].get<double>(), f["p90"].get<double>());
    EXPECT_LE(f["p90"].get<double>(), f["p99"].get<double>());
    EXPECT_LE(f["p99"].get<double>(), f["worst"].get<double>());
    const auto& slowest = f["slowest"];
    ASSERT_EQ(slowest.size(), 5u);
    // The list and the summary must agree on both the time and the frame number of the worst
    // frame.
    EXPECT_EQ(slowest[0]["ms"], f["worst"]);
    EXPECT_EQ(slowest[0]["frame"], f["worstFrame"]);
    for (size_t i = 0; i < slowest.size(); ++i) {
        // The first entry has none before it, and i - 1 on an unsigned 0 would wrap to a huge
        // index.
        if (i > 0) {
            EXPECT_GE(slowest[i - 1]["ms"].get<double>(), slowest[i]["ms"].get<double>());
        }
        EXPECT_GE(slowest[i]["frame"].get<long long>(), 2) << "frame 1 is loading";
        EXPECT_LE(slowest[i]["frame"].get<long long>(), rep["frames"].get<long long>());
    }
    EXPECT_GT(rep["crowdSeconds"].get<double>(), 0.0);
    EXPECT_LT(rep["crowdSeconds"].get<double>(), rep["wallSeconds"].get<double>());
}

TEST_F(ScenarioTest, TheTestBattleIsWonByTheBotAndEveryPartOfTheShotRoadRuns) {
    // This run uses the fixture's assets instead of the shipped ones, which is why exact counts
    // can be asserted below. Changing the fixture's forts, rewards or castle means changing these
    // numbers with it.
    GameRun r = Game(std::string("--assets '") + FORTFALL_FIXTURE_DIR + "' --headless --scene 1 --autoplay --until outcome --seconds 120 --prefs " +
                     Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& rep = r.report;
    EXPECT_EQ(rep["outcome"], "win");
    EXPECT_EQ(rep["fortsFallen"], 4);
    EXPECT_GT(rep["peakAgents"].get<int>(), rep["agentsFired"].get<int>()) << "gates clone agents";
    for (const char* sound : {"CannonFire", "FortCapture", "CoinReward", "CoinCollectImpact", "DestroyCastle", "Countdown", "Win"}) {
        // value() takes a sound missing from the report as 0, so one that never played fails here
        // under its own name. Plain [] on the const report needs the key to exist.
        EXPECT_GT(rep["sounds"].value(sound, 0), 0) << sound;
    }
    EXPECT_EQ(rep["sounds"].value("DestroyCastle", 0), 1);
    EXPECT_EQ(rep["sounds"].value("Countdown", 0), 4);
    EXPECT_EQ(rep["haptics"].value("heavy impact", 0), 4);
    EXPECT_GT(rep["haptics"].value("soft impact", 0), 0);
    EXPECT_EQ(rep["coins"], 200);
    EXPECT_EQ(rep["prefs"]["TotalCoin"].get<double>(), 200.0);
    bool lastStage = false;
    for (const auto& line : rep["log"]) lastStage |= line == "Last Stage Cleared";
    EXPECT_TRUE(lastStage);
}

// The command is that of a normal battle without --autoplay, so nobody touches the cannon and the
// enemy decides the outcome.
TEST_F(ScenarioTest, IdlePlayerLosesLevelZero) {
    GameRun r = Game("--headless --scene 1 --until outcome --seconds 300 --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.report["outcome"], "fail");
    EXPECT_EQ(r.report["agentsFired"], 0);
    // The default of 0 accepts a key that was never written as well as one stored as 0; either way
    // the loss has not moved the player on.
    EXPECT_EQ(r.report["prefs"].value("LevelCount", 0), 0);
    // The first enemy to come close was announced before the loss.
    EXPECT_GE(r.report["sounds"].value("Warning", 0), 1);
    EXPECT_GE(r.report["haptics"].value("warning", 0), 1);
}

TEST_F(ScenarioTest, DamagedSaveFileIsReportedAndLeftUntouched) {
    std::string junk = "this is not a database, but it is the player's file\n";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the game starts.
    std::ofstream(Prefs()) << junk;
    GameRun r = Game("--headless --scene 1 --seconds 3 --prefs " + Prefs() + " --report " + Report());
    // An unreadable save is no reason to refuse play: the run completes with status 0 and only the
    // error stream tells of it.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(Prefs()), std::string::npos) << r.err;
    std::ifstream in(Prefs());
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), junk);
}

TEST_F(ScenarioTest, AForeignDatabaseIsLeftUntouchedAndTotalsAtTheirLimitsSurviveAWin) {
    // Another program's database: refused in one line, played on a memory store, not changed a byte.
    std::string foreign = (dir / "notes.sqlite").string();
    // This needs the sqlite3 command line tool on the machine. The assertion stops the test if the
    // tool fails, since the checks below would then have no database to look at.
    ASSERT_EQ(std::system(("sqlite3 '" + foreign + "' \"CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine');\"").c_str()), 0);
    std::string before = Read(foreign);
    GameRun r = Game("--headless --scene 1 --seconds 2 --prefs " + foreign);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no prefs table"), std::string::npos) << r.err;
    EXPECT_EQ(Read(foreign), before);
    EXPECT_FALSE(fs::exists(foreign + "-wal"));

    // A diamond total at the limit of its type stays there through a won level.
    ASSERT_EQ(std::system(("sqlite3 '" + Prefs() + "' \"CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NUMERIC NOT NULL); "
                           "INSERT INTO prefs VALUES('TotalDiamond', 'int', 2147483647);\"").c_str()), 0);
    GameRun win = Game("--headless --scene 1 --autoplay --until outcome --seconds 200 --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(win.status, 0) << win.err;
    EXPECT_EQ(win.report["outcome"], "win");
    // 2147483647 is the largest 32-bit int, so one more diamond would not fit; the total must stay
    // at the limit instead of wrapping round to a negative number.
    EXPECT_EQ(win.report["prefs"]["TotalDiamond"], 2147483647);
}

TEST_F(ScenarioTest, ScriptedInputDrivesTheCannon) {
    // The first scene's loading screen covers the field (and takes the finger) until 5.1 s.
    std::ofstream(dir / "input.txt") << "# hold from 1 s to 8 s\n1.0 down 270 300\n8.0 up\n";
    GameRun r = Game("--headless --scene 1 --seconds 9 --input " + (dir / "input.txt").string() + " --prefs " + Prefs() + " --report " + Report());
    ASSERT_EQ(r.status, 0) << r.err;
    // The finger is down from 1 s to 8 s but reaches the cannon only from 5.1 s, which leaves
    // about 2.9 s of firing. More than three agents from that single press shows that holding
    // keeps the cannon firing.
    EXPECT_GT(r.report["agentsFired"].get<int>(), 3);
    EXPECT_GT(r.report["sounds"]["CannonFire"].get<int>(), 3);
    // `down` takes two coordinates and this line gives one. The script is refused like a bad flag,
    // with status 2 and the number of the line at fault.
    std::ofstream(dir / "bad.txt") << "1.0 down 270\n";
    GameRun bad = Game("--headless --scene 1 --seconds 1 --input " + (dir / "bad.txt").string() + " --prefs " + Prefs());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 1"), std::string::npos) << bad.err;
}

}  // namespace
