/*
 * Checks which addresses may be opened and what becomes of them: with a desktop and a usable
 * opener the address goes to a child process, without them it is logged, and a rejected one is an
 * error. The fixture swaps the opener for a shell script that writes its arguments to the file
 * named by FF_TEST_ARGV_OUT. Openers run alongside the test, so WaitForUrlOpeners has to come
 * before that file is read or its absence is taken as proof. The chosen opener program persists
 * between calls, so TearDown resets it.
 */
#include "engine/device/UrlOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/ScopedEnv.h"

namespace ff {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fortfall::test::ScopedEnv;

TEST(UrlValidation, AcceptsOnlyWebAddressesWithAHost) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The host is held to stricter rules than what follows it: a semicolon or $( passes in the
    // path but fails in the host. Spaces, control bytes, 0x7f and non-ASCII bytes fail in the path
    // as well. A port, once its colon is written, must be a number from 1 to 65535, so 0, 65536
    // and an empty port are refused.
    const Case cases[] = {
        {"https://example.com", true},
        {"http://example.com/", true},
        {"HTTPS://Example.COM/Path", true},
        {"https://play.example.com/store/apps/details?id=com.example.game&hl=en#top", true},
        {"https://example.com:8443/a", true},
        {"http://192.168.0.1/", true},
        {"http://[2001:db8::1]:8080/x", true},
        {"https://user@example.com/", true},
        {"https://example.com/a;b$(touch%20x)'\"`", true},  // odd, but data, never run
        {"https://example.com?q=1", true},
        {"", false},
        {"example.com", false},
        {"//example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.com", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://:443/", false},
        {"https://user@/", false},
        {"https://.../", false},
        {"https://exa mple.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\nx", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/caf\xc3\xa9", false},
        {" https://example.com", false},
        {"https://example.com:0/", false},
        {"https://example.com:65536/", false},
        {"https://example.com:/", false},
        {"https://example.com:80x/", false},
        {"https://exa;mple.com/", false},
        {"https://$(id).example.com/", false},
        {"http://[]/", false},
        {"http://[2001:db8::1/", false},
        {"http://[2001:db8::1]x/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << "'" << c.url << "'";
    // The length is explicit because a plain C string would end at the NUL and test only the valid
    // address before it: 20 characters, then the NUL and the x, make 22.
    EXPECT_FALSE(IsOpenableUrl(std::string_view("https://example.com/\0x", 22))) << "embedded NUL";
}

// Runs each test with a desktop present and a recording opener, and puts the environment back after.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and is read
        // only after the call.
        char pattern[] = "/tmp/ff-url-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
        _argvFile = _dir / "argv.txt";
        // The script prints the argument count first, so an address split in two shows up as a
        // count of 2. It uses printf for the arguments because some shells' echo would turn a
        // backslash and n into a newline.
        _recorder = WriteScript("recorder",
                                "#!/bin/sh\n"
                                "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; }"
                                " > \"$FF_TEST_ARGV_OUT\"\n");
        _argvOut.emplace("FF_TEST_ARGV_OUT", _argvFile.string());
        _display.emplace("DISPLAY", ":99");
        _wayland.emplace("WAYLAND_DISPLAY", std::nullopt);
        SetUrlOpenerProgram(_recorder.string());
    }

    void TearDown() override {
        // Waiting comes first: an opener still running may need its script and output path, which
        // are removed below.
        EXPECT_TRUE(WaitForUrlOpeners(10s));
        SetUrlOpenerProgram("");
        _wayland.reset();
        _display.reset();
        _argvOut.reset();
        std::error_code ignored;
        fs::remove_all(_dir, ignored);
    }

    fs::path WriteScript(const std::string& name, const std::string& body, bool executable = true) {
        fs::path path = _dir / name;
        // The temporary stream closes at the end of this statement. Linux refuses to execute a
        // file that is still open for writing, so a stream kept open here could make the opener
        // fail to start.
        std::ofstream(path) << body;
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    // The recorded arguments after the opener has finished: the count, then one argument per line.
    std::vector<std::string> RecordedArguments() {
        EXPECT_TRUE(WaitForUrlOpeners(10s));
        std::ifstream in(_argvFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path _dir;
    fs::path _argvFile;
    fs::path _recorder;

private:
    // Optionals let SetUp set the variables once the directory exists, and let TearDown restore
    // them at a chosen point, after the openers have ended.
    std::optional<ScopedEnv> _argvOut, _display, _wayland;
};

TEST_F(OpenUrlTest, AddressReachesTheOpenerAsOneUntouchedArgument) {
    const char* urls[] = {
        "https://example.com/store?id=com.example.game&ref=menu",
        "https://example.com/a;touch${IFS}/tmp/ff-pwned;b",
        "https://example.com/$(touch%20/tmp/ff-pwned)/`id`",
        "https://example.com/'quoted'/\"double\"/*?|&>out<in",
        "https://example.com/\\n%0Anot-a-newline",
    };
    for (const char* url : urls) {
        // Without this, the record of the previous address could be read in place of one that was
        // never written.
        fs::remove(_argvFile);
        ASSERT_TRUE(OpenUrl(url)) << url;
        auto args = RecordedArguments();
        ASSERT_EQ(args.size(), 2u) << url;
        EXPECT_EQ(args[0], "1") << url;
        EXPECT_EQ(args[1], url);
    }
    // Had a shell interpreted one of the addresses, its touch command would have created this
    // file. The check needs the path to be absent before the test starts.
    EXPECT_FALSE(fs::exists("/tmp/ff-pwned"));
}

TEST_F(OpenUrlTest, OpenersAreReapedSoNoZombieIsLeft) {
    SetUrlOpenerProgram("/bin/true");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(OpenUrl("https://example.com/"));
    ASSERT_TRUE(WaitForUrlOpeners(10s));
    errno = 0;
    // With WNOHANG, waitpid returns a pid for a zombie and 0 for a child still running. Only a
    // process with no children at all gets -1 and ECHILD, so the test also relies on nothing else
    // in this process having a child.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left for someone else to reap";
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(OpenUrlTest, OpenerIsLookedUpOnPath) {
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    bool opened = false;
    std::vector<std::string> args;
    {
        ScopedEnv path("PATH", _dir.string() + ":" + savedPath);
        SetUrlOpenerProgram("recorder");
        opened = OpenUrl("https://example.com/path");
        // Collected inside the block, so the opener has finished before PATH is put back.
        args = RecordedArguments();
    }
    EXPECT_TRUE(opened);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], "https://example.com/path");
}

TEST_F(OpenUrlTest, RejectedAddressIsOneErrorLineAndNothingRuns) {
    LogCapture log;
    EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrl("https://example.com/\nforged log line"));
    // An opener started by mistake might not have written its file yet, so the absence check
    // counts only after this wait.
    ASSERT_TRUE(WaitForUrlOpeners(10s));
    EXPECT_FALSE(fs::exists(_argvFile));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("file:///etc/passwd"), std::string::npos);
    // The newline inside the address must not reach the log as it is, or the text after it would
    // look like a separate entry.
    EXPECT_EQ(log.Errors()[1].find('\n'), std::string::npos);
}

TEST_F(OpenUrlTest, WithoutADesktopOrOpenerTheAddressIsLogged) {
    struct Case {
        const char* what;
        const char* display;
        const char* wayland;
        std::string program;
    };
    // A null display or wayland means the variable is unset, while "" means set but empty; both
    // count as no desktop. The first two rows keep the working recorder, so a missing argument
    // file there shows that it was not run.
    const Case cases[] = {
        {"no display", nullptr, nullptr, _recorder.string()},
        {"empty display", "", "", _recorder.string()},
        {"opener missing", ":99", nullptr, (_dir / "missing-opener").string()},
        {"opener not on PATH", ":99", nullptr, "ff-no-such-opener-program"},
        {"opener not executable", ":99", nullptr, WriteScript("plain", "#!/bin/sh\n", false).string()},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ScopedEnv display("DISPLAY", c.display ? std::optional<std::string>(c.display) : std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland ? std::optional<std::string>(c.wayland) : std::nullopt);
        SetUrlOpenerProgram(c.program);
        // Logging the address in place of opening it counts as success: the call returns true with
        // exactly one such line and no error.
        EXPECT_TRUE(OpenUrl("https://example.com/x")) << c.what;
        ASSERT_TRUE(WaitForUrlOpeners(10s));
        EXPECT_EQ(log.Count("Open URL: https://example.com/x"), 1) << c.what;
        EXPECT_TRUE(log.Errors().empty()) << c.what;
        EXPECT_FALSE(fs::exists(_argvFile)) << c.what;
    }

    // Wayland alone is a desktop.
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    SetUrlOpenerProgram(_recorder.string());
    EXPECT_TRUE(OpenUrl("https://example.com/w"));
    auto args = RecordedArguments();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], "https://example.com/w");
}

TEST_F(OpenUrlTest, OpenerThatCannotStartIsReportedAsFailure) {
    LogCapture log;
    // The literal is split because E is a hex digit and would otherwise be read as part of \x7f.
    // The file is executable, so unlike the rows of the previous test it is found and then fails
    // at the start, which gives false and one error.
    SetUrlOpenerProgram(WriteScript("garbage", std::string("\x7f" "ELF-not-really", 15)).string());
    EXPECT_FALSE(OpenUrl("https://example.com/"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot start"), std::string::npos);
}

TEST(UrlOpenerProgram, EmptyRestoresTheDesktopOpener) {
    SetUrlOpenerProgram("/bin/true");
    EXPECT_EQ(UrlOpenerProgram(), "/bin/true");
    // An empty name is a reset and not a program to run; the fixture's TearDown depends on this.
    SetUrlOpenerProgram("");
    EXPECT_EQ(UrlOpenerProgram(), "xdg-open");
}

}  // namespace
}  // namespace ff
