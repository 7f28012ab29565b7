#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/ClipCache.h"
#include "engine/audio/GameClips.h"
#include "engine/core/Log.h"
#include "tests/support/ScopedEnv.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// Every clip the game plays.
const int kClips = static_cast<int>(GameClipNames().size());

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const ClipData& Named(const std::vector<ClipData>& clips, std::string_view name) {
    for (const ClipData& c : clips) {
        if (c.name == name) return c;
    }
    ADD_FAILURE() << "no clip " << name;
    return clips.front();
}

class ClipCacheTest : public testing::Test {
protected:
    // The whole set synthesised once for the suite: a debug build takes a while over it.
    static void SetUpTestSuite() { _clips = new std::vector<ClipData>(BuildGameClips()); }
    static void TearDownTestSuite() {
        delete _clips;
        _clips = nullptr;
    }
    static const std::vector<ClipData>& Clips() { return *_clips; }
    static uint64_t KeyOf(std::string_view name) {
        for (const synth::Score& s : GameClipScores()) {
            if (s.name() == name) return s.Key();
        }
        return 0;
    }

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fortfall-clips-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root / "cache" / "fortfall";  // made by the cache itself
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(it->path().filename().string());
        }
        return names;
    }

    fs::path root;
    fs::path folder;

private:
    static inline std::vector<ClipData>* _clips = nullptr;
};

TEST_F(ClipCacheTest, AStartThatFindsTheClipsSynthesisesNone) {
    const ClipCache cache(folder);
    GameClipsLoad load;
    const auto first = LoadGameClips(&cache, &load);
    EXPECT_EQ(load.synthesised, kClips);
    EXPECT_EQ(load.fromCache, 0);
    EXPECT_EQ(Files().size(), static_cast<size_t>(kClips));

    LogCapture log;
    const auto second = LoadGameClips(&cache, &load);
    EXPECT_EQ(load.synthesised, 0);
    EXPECT_EQ(load.fromCache, kClips);
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_EQ(second.size(), Clips().size());
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(first[i].samples, Clips()[i].samples) << Clips()[i].name;
        EXPECT_EQ(second[i].name, Clips()[i].name);
        EXPECT_EQ(second[i].sampleRate, Clips()[i].sampleRate);
        EXPECT_EQ(second[i].channels, Clips()[i].channels);
        EXPECT_EQ(second[i].samples, Clips()[i].samples) << Clips()[i].name;
    }

    // A rendering stored under a new key replaces the clip's older one; the next start renders that clip
    // (its key is the old one again) and replaces the other in turn.
    const uint64_t key = KeyOf("Click");
    std::string problem;
    ASSERT_TRUE(cache.Store(Named(Clips(), "Click"), key + 1, problem)) << problem;
    EXPECT_FALSE(fs::exists(cache.PathOf("Click", key)));
    LoadGameClips(&cache, &load);
    EXPECT_EQ(load.synthesised, 1);
    EXPECT_FALSE(fs::exists(cache.PathOf("Click", key + 1)));
    EXPECT_EQ(Files().size(), static_cast<size_t>(kClips));
}

// Whatever lies under a clip's name, a start that does not find the clip in it says so in one line,
// synthesises that clip and puts a good file in its place.
TEST_F(ClipCacheTest, ADamagedOrForeignFileIsOneLineAndTheClipIsMadeAgain) {
    const ClipCache cache(folder);
    LoadGameClips(&cache);
    const fs::path click = cache.PathOf("Click", KeyOf("Click"));
    const std::string good = ReadBytes(click);
    const std::string arrow = ReadBytes(cache.PathOf("Arrow", KeyOf("Arrow")));
    ASSERT_GT(good.size(), 100u);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x01);
    // A whole file of this clip, but rendered from another definition (an older game's, say).
    const ClipCache other(root / "other");
    std::string problem;
    ASSERT_TRUE(other.Store(Named(Clips(), "Click"), KeyOf("Click") + 1, problem)) << problem;
    const std::string otherKey = ReadBytes(other.PathOf("Click", KeyOf("Click") + 1));
    const Case cases[] = {
        {"empty", "", "bytes is no clip"},
        {"text", std::string(200, 'x'), "not a clip file"},
        {"cut short", good.substr(0, good.size() - 3), "checksum"},
        {"a flipped bit", flipped, "checksum"},
        {"another clip's file", arrow, "holds clip \"Arrow\""},
        {"another definition's file", otherKey, "not this one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(click, c.bytes);
        LogCapture log;
        GameClipsLoad load;
        const auto clips = LoadGameClips(&cache, &load);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(click.string()), std::string::npos) << log.Errors()[0];
        EXPECT_NE(log.Errors()[0].find(c.says), std::string::npos) << log.Errors()[0];
        EXPECT_EQ(load.synthesised, 1);
        EXPECT_EQ(Named(clips, "Click").samples, Named(Clips(), "Click").samples);
        EXPECT_EQ(ReadBytes(click), good);
    }
}

// Parallel games and test runs share the folder: while two of them write the same clip over and over,
// a third only ever finds the whole clip (or, before the first write lands, none).
TEST_F(ClipCacheTest, TwoWritersNeverShowAReaderHalfAFile) {
    const ClipCache cache(folder);
    const ClipData& tune = Named(Clips(), "Background");  // the largest clip: about 1 MB on disk
    const uint64_t key = 42;
    std::atomic<int> writing{2};
    std::atomic<int> failures{0};
    auto writer = [&] {
        for (int i = 0; i < 25; ++i) {
            std::string problem;
            if (!cache.Store(tune, key, problem)) ++failures;
        }
        --writing;
    };
    int damaged = 0, wrong = 0;
    std::thread a(writer), b(writer);
    while (writing > 0) {
        ClipData clip;
        std::string problem;
        const ClipCache::Lookup found = cache.Load("Background", key, clip, problem);
        if (found == ClipCache::Lookup::Damaged) {
            ++damaged;
            ADD_FAILURE() << problem;
        }
        if (found == ClipCache::Lookup::Hit && clip.samples != tune.samples) ++wrong;
    }
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(wrong, 0);
    ClipData last;
    std::string problem;
    ASSERT_EQ(cache.Load("Background", key, last, problem), ClipCache::Lookup::Hit) << problem;
    EXPECT_EQ(last.samples, tune.samples);
    // No temporary file is left behind.
    EXPECT_EQ(Files(), std::vector<std::string>{cache.PathOf("Background", key).filename().string()});
}

TEST_F(ClipCacheTest, AFolderThatCannotBeMadeIsOneLineAndTheClipsStillCome) {
    WriteBytes(root / "cache", "a file where the folder should be");
    const ClipCache cache(folder);
    LogCapture log;
    GameClipsLoad load;
    const auto clips = LoadGameClips(&cache, &load);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot create folder"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(load.synthesised, kClips);
    EXPECT_EQ(clips.size(), static_cast<size_t>(kClips));
}

using fortfall::test::ScopedEnv;

TEST(ClipCacheFolder, FollowsXdgCacheHomeThenHome) {
    struct Case {
        std::optional<std::string> cacheHome, home;
        std::string want;
    };
    const Case cases[] = {
        {"/tmp/xdg", "/home/p", "/tmp/xdg/fortfall"},
        {std::nullopt, "/home/p", "/home/p/.cache/fortfall"},
        // A relative value is not a place: it would be wherever the game was started.
        {"relative/cache", "/home/p", "/home/p/.cache/fortfall"},
        {"", "/home/p", "/home/p/.cache/fortfall"},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "relative", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(ClipCache::DefaultFolder().string(), c.want)
            << c.cacheHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

}  // namespace
}  // namespace ff
