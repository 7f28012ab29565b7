// What scene data may make the loader read: regular files inside the asset folder only, each of
// bounded size and parsed once, with every error naming the file it is in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/SceneLoader.h"
#include "tests/engine/core/TestSupport.h"
#include "tests/engine/data/DataTestSupport.h"

namespace ff {
namespace {

using data_test::TempAssets;

// Gives each test its own folder, with outside/ placed beside the asset root assets/. A path can
// therefore leave the root and still reach a real file, so a refusal cannot be put down to the
// file being absent.
class SceneFilesTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        // Fatal on purpose: with an empty path the writes below would go to folders directly under
        // the filesystem root.
        ASSERT_TRUE(dir.Ok());
        dir.Write("outside/secret.json", R"({"templates": [{"name": "SECRET-CONTENT"}]})");
        dir.Write("assets/scenes/shared/mobs.json", R"({"templates": [{"name": "Mob"}]})");
    }
    std::string Root() const { return dir.File("assets"); }
    std::string Scene(const std::string& name) const { return dir.File("assets/scenes/" + name); }

    // Loads assets/scenes/main.json holding `text`, with the asset folder as the root.
    std::unique_ptr<ff::Scene> LoadMain(const std::string& text, std::string& error) {
        dir.Write("assets/scenes/main.json", text);
        // Each call overwrites main.json, so a test can load several variants in turn. The result
        // is null on failure, with the reason in error.
        return LoadSceneFile(Scene("main.json"), "Main", 0, error, Root());
    }

    TempAssets dir;
};

TEST_F(SceneFilesTest, OnlyRegularFilesInsideTheAssetFolderAreRead) {
    namespace fs = std::filesystem;
    // A relative link target is resolved from the link's own folder, assets/scenes, so two steps
    // up reach the folder that holds outside/. The link lies inside the root but what it points at
    // does not.
    fs::create_symlink("../../outside/secret.json", Scene("link-out.json"));
    fs::create_symlink("/dev/zero", Scene("link-zero.json"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened
    // it before checking its type would hang here.
    ASSERT_EQ(::mkfifo(Scene("pipe.json").c_str(), 0600), 0);
    {
        // Sparse: the size is what counts, nothing has to be written.
        dir.Write("assets/scenes/big.json", "");
        // 16 << 20 is 16777216 bytes, and the extra byte makes this the smallest size over the
        // limit.
        fs::resize_file(Scene("big.json"), (std::uintmax_t{16} << 20) + 1);
    }
    struct Case {
        std::string include;  // as a JSON string
        const char* why;
    };
    const Case cases[] = {
        {"/dev/zero", "outside the asset folder"},
        {"../../outside/secret.json", "outside the asset folder"},
        {dir.File("outside/secret.json"), "outside the asset folder"},
        {"link-out.json", "outside the asset folder"},
        {"link-zero.json", "outside the asset folder"},
        {"pipe.json", "it is not a regular file"},
        {"shared", "it is a folder"},
        {"big.json", "it is larger than 16 MB"},
        {"missing.json", "no such file"},
        {"shared/mobs.json\\u0000.txt", "the file name holds a NUL character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        std::string error;
        EXPECT_FALSE(LoadMain(R"({"include": [")" + c.include + R"("]})", error));
        // rfind with position 0 tests for a prefix: the error must begin with the including file
        // and the JSON pointer of the entry, here the first one.
        EXPECT_EQ(error.rfind(Scene("main.json") + ": /include/0: cannot read ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << "a file outside was read: " << error;
    }
    // The same holds for the scene file itself.
    for (const char* scene : {"pipe.json", "big.json", "link-out.json"}) {
        SCOPED_TRACE(scene);
        std::string error;
        EXPECT_FALSE(LoadSceneFile(Scene(scene), "S", 0, error, Root()));
        // No include entry led to this file, so the message names the file itself and carries no
        // JSON pointer.
        EXPECT_EQ(error.rfind(Scene(scene) + ": cannot read the scene file: ", 0), 0u) << error;
    }
}

TEST_F(SceneFilesTest, AFileIncludedAlongSeveralPathsIsLoadedOnce) {
    // A diamond: both halves include the same shared templates.
    dir.Write("assets/scenes/left.json", R"({"include": ["shared/mobs.json"]})");
    // Spells the path differently from left.json, so loading once depends on recognising the same
    // file and not on comparing the include strings.
    dir.Write("assets/scenes/right.json", R"({"include": ["shared/../shared/mobs.json"]})");
    std::string error;
    auto scene = LoadMain(R"({"include": ["left.json", "right.json"], "objects": [{"name": "M", "instance": "Mob"}]})",
                          error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->templates().size(), 1u);

    // A chain in which each file includes the next twice would be read 2^40 times over.
    const int links = 40;
    for (int i = 0; i < links; ++i) {
        // The last link, chain39.json, includes shared/mobs.json, so finding Mob afterwards proves
        // that the whole chain was followed.
        std::string next = i + 1 < links ? "chain" + std::to_string(i + 1) + ".json" : "shared/mobs.json";
        dir.Write("assets/scenes/chain" + std::to_string(i) + ".json",
                  R"({"include": [")" + next + R"(", ")" + next + R"("]})");
    }
    scene = LoadMain(R"({"include": ["chain0.json"]})", error);
    ASSERT_TRUE(scene) << error;
    EXPECT_NE(scene->FindTemplate("Mob"), nullptr);

    // Including an ancestor is still a cycle.
    dir.Write("assets/scenes/loop.json", R"({"include": ["main.json"]})");
    // main.json includes loop.json, which includes main.json again. The error is placed in
    // loop.json, whose entry closes the cycle.
    EXPECT_FALSE(LoadMain(R"({"include": ["loop.json"]})", error));
    EXPECT_NE(error.find("loop.json: /include/0: include cycle through"), std::string::npos) << error;
}

TEST_F(SceneFilesTest, AnErrorInAnIncludedFileNamesThatFileAndItsPlace) {
    dir.Write("assets/scenes/shared/overflow.json", "{\n  \"templates\": [\n    {\"name\": \"T\", \"scale\": 1e400}]}");
    // 1e39 fits a double but exceeds the float maximum of about 3.4e38. The text parses, and the
    // later range check can name the value by its JSON pointer.
    dir.Write("assets/scenes/shared/tooBig.json", R"({"templates": [{"name": "T", "position": [0, 1e39, 0]}]})");
    struct Case {
        const char* include;
        std::string message;
    };
    const Case cases[] = {
        {"shared/overflow.json",
         Scene("shared/overflow.json") + ": parse error at line 3, column 33: number overflow parsing '1e400'"},
        {"shared/tooBig.json",
         Scene("shared/tooBig.json") +
             ": /templates/0/position/1: the number 1e+39 is beyond the range of a 32-bit float"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LoadMain(std::string(R"({"include": [")") + c.include + R"("]})", error));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(SceneFilesTest, ManifestEntriesMustLieInsideTheAssetFolder) {
    const std::string manifest = Scene("scenes.json");
    struct Case {
        const char* file;
        bool accepted;
    };
    // The accepted files are not created in this test, so a manifest entry is judged by where it
    // points and not by whether the file exists.
    const Case cases[] = {
        {"main.json", true},
        {"../other/level.json", true},  // inside the asset folder, beside the scenes
        {"../../outside/secret.json", false},
        {"/dev/zero", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The entry under test comes second, after a valid one, which is why errors point at
        // /scenes/1/file.
        dir.Write("assets/scenes/scenes.json",
                  std::string(R"({"scenes": [{"name": "Home", "file": "main.json"}, {"name": "X", "file": ")") +
                      c.file + R"("}]})");
        std::vector<SceneEntry> scenes;
        std::string error;
        EXPECT_EQ(LoadSceneManifest(manifest, scenes, error, Root()), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_EQ(error.rfind(manifest + ": /scenes/1/file: ", 0), 0u) << error;
            // One bad entry rejects the whole manifest: the valid Home entry before it must not be
            // left in the list.
            EXPECT_TRUE(scenes.empty());
        }
    }

    // A scene file that turns into a link to the outside after the manifest was read is still refused.
    std::filesystem::create_symlink("../../outside/secret.json", Scene("late.json"));
    std::string error;
    // Builds the entry by hand, without a manifest, so the refusal has to come from the check made
    // when the scene is loaded.
    auto scene = FileSceneLoader(Root())(SceneEntry{"Late", Scene("late.json")}, 1, error);
    EXPECT_FALSE(scene);
    EXPECT_NE(error.find("cannot read the scene file: it is outside the asset folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace ff
