// The game's sound clips across starts: made once, kept in the player's cache folder, found again.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "AppRun.h"
#include "engine/audio/GameClips.h"

namespace {

namespace fs = std::filesystem;
using fortfall::test::GameRun;

class ClipCacheScenarioTest : public fortfall::test::AppRun {
protected:
    // Each cache file by name, with the number of the file on disk: a clip stored again is a new file
    // renamed over the old one, and so a new number.
    std::map<std::string, ino_t> CacheFiles() const {
        std::map<std::string, ino_t> files;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(Cache()) / "fortfall", ec), end; !ec && it != end;
             it.increment(ec)) {
            struct stat info {};
            if (::stat(it->path().c_str(), &info) == 0) files[it->path().filename().string()] = info.st_ino;
        }
        return files;
    }
};

TEST_F(ClipCacheScenarioTest, TheSecondStartFindsTheClipsTheFirstMadeAndMakesNone) {
    const std::string args = "--headless --scene 0 --seconds 0 --prefs " + Prefs();
    GameRun first = Game(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const auto made = CacheFiles();
    EXPECT_EQ(made.size(), ff::GameClipNames().size());
    for (const auto& [name, file] : made) EXPECT_TRUE(name.ends_with(".clip")) << name;

    GameRun second = Game(args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(CacheFiles(), made);

    // A damaged file costs its clip and one line, once.
    const fs::path click = fs::path(Cache()) / "fortfall" / made.begin()->first;
    fs::resize_file(click, 10);
    GameRun third = Game(args);
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(Lines(third.err), 1) << third.err;
    EXPECT_NE(third.err.find(click.string()), std::string::npos) << third.err;
    const auto after = CacheFiles();
    EXPECT_EQ(after.size(), ff::GameClipNames().size());
    for (const auto& [name, file] : made)
        EXPECT_EQ(after.at(name) != file, name == click.filename().string()) << name;
}

}  // namespace
