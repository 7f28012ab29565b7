// Mutations of the game's own scene files, from a fixed seed: every case must end in a loaded scene
// or in one error line that names the file and the JSON pointer or line; a crash or hang fails the
// run. FORTFALL_FUZZ_CASES sets the number of cases and FORTFALL_FUZZ_SEED the seed, for long runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Runtime.h"
#include "tests/engine/core/TestSupport.h"
#include "tests/engine/data/DataTestSupport.h"

namespace ff {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using data_test::TempAssets;

constexpr int kDefaultCases = 300;
constexpr std::uint64_t kDefaultSeed = 20260101;

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == '\0' ? value : fallback;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : _engine(seed) {}
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(_engine() % n); }
    bool Percent(int p) { return static_cast<int>(Below(100)) < p; }
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

private:
    std::mt19937_64 _engine;
};

// Stands in the document for raw text that JSON cannot hold as a value (1e400, a 5000-deep array).
constexpr const char* kRawMark = "\u0001raw\u0001";

// The game's components are not part of the engine; the corpus keeps the engine's and drops the rest,
// so that the loader gets past the first component of every object.
void DropUnknownComponents(Json& node) {
    if (node.is_string()) {
        // A reference to a game component ("@Managers#AudioManager") points at nothing now.
        const std::string& text = node.get_ref<const std::string&>();
        std::size_t hash = text.find('#');
        if ((text.rfind("@", 0) == 0 || text.rfind("$", 0) == 0) && hash != std::string::npos &&
            !ComponentRegistry::Get().Has(text.substr(hash + 1))) {
            node = nullptr;
        }
        return;
    }
    if (node.is_array()) {
        for (Json& child : node) DropUnknownComponents(child);
        return;
    }
    if (!node.is_object()) return;
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        Json kept = Json::array();
        for (Json& c : *it) {
            if (!c.is_object() || !c.contains("type") || ComponentRegistry::Get().Has(c["type"].get<std::string>())) {
                kept.push_back(std::move(c));
            }
        }
        *it = std::move(kept);
    }
    if (auto it = node.find("set"); it != node.end() && it->is_object()) {
        for (auto s = it->begin(); s != it->end();) {
            s = ComponentRegistry::Get().Has(s.key()) ? std::next(s) : it->erase(s);
        }
        if (it->empty()) node.erase(it);
    }
    for (auto& [key, child] : node.items()) DropUnknownComponents(child);
}

struct Case {
    std::string target;  // file mutated, relative to the scenes folder
    std::string what;    // the mutations, for the failure message
};

class SceneFuzz : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        RegisterEngineComponents();
        ASSERT_TRUE(dir.Ok());
        scenes = dir.File("assets/scenes");
        fs::path source = fs::path(FORTFALL_ASSET_DIR) / "scenes";
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::string name = fs::relative(entry.path(), source).string();
            Json doc = Json::parse(ReadText(entry.path()));
            if (name != "scenes.json") DropUnknownComponents(doc);
            fs::create_directories((scenes / name).parent_path());
            originals[name] = doc.dump(1);
            documents[name] = std::move(doc);
            WriteText(scenes / name, originals[name]);
        }
        ASSERT_TRUE(originals.count("scenes.json"));
        MakeHostileFiles();
        std::string error;
        ASSERT_TRUE(LoadSceneManifest((scenes / "scenes.json").string(), entries, error, dir.File("assets"))) << error;
        ASSERT_FALSE(entries.empty());
        // The corpus must load as it is, or the mutations test little more than the first error. A scene
        // that needs the game's components to load (a reference to an object that has only those) is
        // left out, and said so; most must stay in.
        std::vector<SceneEntry> loadable;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (LoadSceneFile(entries[i].file, entries[i].name, static_cast<int>(i), error, dir.File("assets"))) {
                loadable.push_back(entries[i]);
            } else {
                std::printf("scene fuzz: %s left out: %s\n", entries[i].name.c_str(), error.c_str());
            }
        }
        ASSERT_GE(loadable.size() * 2, entries.size()) << "most scenes must load without the game's components";
        entries = std::move(loadable);
    }

    // Files a mutated include may point at: things the loader must refuse, or read only once.
    void MakeHostileFiles() {
        dir.Write("outside/secret.json", R"({"templates": [{"name": "SecretOutside"}]})");
        fs::create_symlink("/dev/zero", scenes / "shared/zero.json");
        fs::create_symlink("../../../outside/secret.json", scenes / "shared/out.json");
        ASSERT_EQ(::mkfifo((scenes / "shared/pipe.json").c_str(), 0600), 0);
        WriteText(scenes / "shared/huge.json", "");
        fs::resize_file(scenes / "shared/huge.json", std::uintmax_t{17} << 20);
        WriteText(scenes / "shared/self.json", R"({"include": ["self.json"]})");
        for (int i = 0; i < 20; ++i) {
            std::string next = i < 19 ? "chain" + std::to_string(i + 1) + ".json" : "materials.json";
            WriteText(scenes / ("shared/chain" + std::to_string(i) + ".json"),
                      R"({"include": [")" + next + R"(", ")" + next + R"("]})");
        }
    }

    // Every node of the document, for picking one at random.
    static void Collect(Json& node, std::vector<Json*>& out) {
        out.push_back(&node);
        if (node.is_structured()) {
            for (auto& child : node) Collect(child, out);
        }
    }

    Json HostileValue(Rng& rng, std::vector<std::string>& raws) {
        switch (rng.Below(22)) {
            case 0: return 0;
            case 1: return -1;
            case 2: return 2147483647;
            case 3: return 2147483648LL;
            case 4: return -2147483649LL;
            case 5: return 4294967297LL;
            case 6: return 18446744073709551615ULL;
            case 7: return 1e39;
            case 8: return -1e39;
            case 9: return 1e-45;
            case 10: return 0.5;
            case 11: return "";
            case 12: return rng.Pick(std::vector<std::string>{"@", "$", "#", "@Nowhere#Camera", "$Missing/Child",
                                                              "#GGGGGG", "#fff", "a\nb\u0007", "Default"});
            case 13: return std::string(4000, 'x');
            case 14: return nullptr;
            case 15: return true;
            case 16: return Json::array();
            case 17: return Json::object();
            case 18: return Json::array({0, 0, 0, 0});
            case 19: return Json::array({1e30, -1e30, 1e30});
            default: {
                raws.push_back(rng.Pick(std::vector<std::string>{
                    "1e400", "-1e400", "1e-400", "123456789012345678901234567890", "-0", "1e38", "3.4028236e38",
                    std::string(255, '[') + std::string(255, ']'), std::string(257, '[') + std::string(257, ']'),
                    std::string(5000, '[') + std::string(5000, ']')}));
                return kRawMark;
            }
        }
    }

    // One mutation of `doc` (or, for the text kinds, of `text`), described in `what`.
    void Mutate(Json& doc, std::string& text, bool& textMode, std::vector<std::string>& raws, Rng& rng,
                const std::string& self, std::string& what) {
        int kind = static_cast<int>(rng.Below(textMode ? 3 : 10));
        if (textMode) kind += 10;
        std::vector<Json*> nodes;
        if (!textMode) Collect(doc, nodes);
        switch (kind) {
            case 0:
            case 1: {  // a value the loader must check
                Json* node = rng.Pick(nodes);
                *node = HostileValue(rng, raws);
                what += " value";
                break;
            }
            case 2: {  // a member or element removed
                Json* parent = rng.Pick(nodes);
                if (parent->is_object() && !parent->empty()) {
                    auto it = parent->begin();
                    std::advance(it, static_cast<long>(rng.Below(parent->size())));
                    parent->erase(it);
                } else if (parent->is_array() && !parent->empty()) {
                    parent->erase(rng.Below(parent->size()));
                }
                what += " remove";
                break;
            }
            case 3: {  // one part copied over another: duplicate names, structures in the wrong place
                Json copy = *rng.Pick(nodes);
                *rng.Pick(nodes) = std::move(copy);
                what += " copy";
                break;
            }
            case 4: {  // an object buried in a deep chain of children
                std::vector<Json*> named;
                for (Json* n : nodes) {
                    if (n->is_object() && n->contains("name")) named.push_back(n);
                }
                if (named.empty()) break;
                Json* node = rng.Pick(named);
                int depth = static_cast<int>(rng.Pick(std::vector<std::size_t>{8, 63, 64, 65, 120, 1000}));
                if (depth > 200) {
                    // As text: the library's own writer recurses and would overflow the test's stack.
                    std::string open;
                    std::string close;
                    for (int i = 0; i < depth; ++i) {
                        open += R"({"name": "Deep", "children": [)";
                        close += "]}";
                    }
                    raws.push_back(open + node->dump() + close);
                    *node = kRawMark;
                } else {
                    Json chain = *node;
                    for (int i = 0; i < depth; ++i) chain = Json{{"name", "Deep"}, {"children", Json::array({chain})}};
                    *node = std::move(chain);
                }
                what += " deep" + std::to_string(depth);
                break;
            }
            case 5:
            case 6: {  // an include the loader must refuse, or read once
                if (!doc.is_object()) break;
                Json& include = doc["include"];
                if (!include.is_array()) include = Json::array();
                std::string file = rng.Pick(std::vector<std::string>{
                    "/dev/zero", "/etc/passwd", "../../../../../../../etc/passwd", "shared/pipe.json",
                    "shared/zero.json", "shared/huge.json", "shared/self.json", "shared/chain0.json", "shared/out.json",
                    "shared", "", "missing.json", "shared/materials.json", "./shared/../shared/ui.json",
                    fs::path(self).filename().string(), "../scenes/shared/units.json"});
                if (self.rfind("shared/", 0) == 0 && file.rfind("shared/", 0) == 0) file = file.substr(7);
                include.insert(include.begin() + static_cast<long>(rng.Below(include.size() + 1)), file);
                what += " include " + file;
                break;
            }
            case 7:
            case 8: {  // a scene setting outside its limits
                if (!doc.is_object()) break;
                std::string key = rng.Pick(std::vector<std::string>{
                    "crowdCapacity", "navCellSize", "navAgentRadius", "contactCellSize", "fogStart", "fogEnd", "sky",
                    "fogColor", "layers", "ignoreCollisions"});
                Json& settings = doc["settings"];
                if (!settings.is_object()) settings = Json::object();
                settings[key] = HostileValue(rng, raws);
                what += " setting " + key;
                break;
            }
            case 9: {  // from here on, the bytes themselves
                textMode = true;
                text = doc.dump(1);
                what += " text";
                break;
            }
            case 10: {  // one byte changed or added
                if (text.empty()) break;
                std::size_t at = rng.Below(text.size());
                char c = static_cast<char>(rng.Below(256));
                if (rng.Percent(50)) {
                    text[at] = c;
                } else {
                    text.insert(at, 1, c);
                }
                what += " byte@" + std::to_string(at);
                break;
            }
            case 11: {  // a span removed, or cut off at the end
                if (text.empty()) break;
                std::size_t at = rng.Below(text.size());
                if (rng.Percent(30)) {
                    text.resize(at);
                    what += " truncate@" + std::to_string(at);
                } else {
                    text.erase(at, 1 + rng.Below(64));
                    what += " erase@" + std::to_string(at);
                }
                break;
            }
            default: {  // a span repeated
                if (text.empty()) break;
                std::size_t at = rng.Below(text.size());
                std::size_t length = 1 + rng.Below(200);
                text.insert(at, text.substr(at, length));
                what += " repeat@" + std::to_string(at);
                break;
            }
        }
    }

    // Every error names a file of the corpus, then a JSON pointer, the top level or a line.
    bool Located(const std::string& error) const {
        if (error.empty() || error.find('\n') != std::string::npos || error.find('\r') != std::string::npos) {
            return false;
        }
        if (error.rfind(dir.Path(), 0) != 0 || error.find("unexpected failure") != std::string::npos) return false;
        std::size_t file = error.find(".json: ");
        if (file == std::string::npos) return false;
        std::string rest = error.substr(file + 7);
        return rest.rfind("/", 0) == 0 || rest.rfind("(top level): ", 0) == 0 ||
               rest.rfind("parse error at line ", 0) == 0;
    }

    TempAssets dir;
    fs::path scenes;
    std::map<std::string, std::string> originals;
    std::map<std::string, Json> documents;
    std::vector<SceneEntry> entries;
};

TEST_F(SceneFuzz, MutatedSceneFilesLoadOrFailWithOneLocatedLine) {
    const auto cases = static_cast<int>(EnvNumber("FORTFALL_FUZZ_CASES", kDefaultCases));
    const std::uint64_t seed = EnvNumber("FORTFALL_FUZZ_SEED", kDefaultSeed);
    Rng rng(seed);
    const std::string root = dir.File("assets");
    int loaded = 0;
    int located = 0;
    int unlocated = 0;
    for (int i = 0; i < cases; ++i) {
        // Mostly a scene file or one it includes; now and then the manifest.
        const bool manifest = rng.Percent(4);
        std::size_t sceneIndex = rng.Below(entries.size());
        const SceneEntry& entry = entries[sceneIndex];
        std::string top = fs::relative(entry.file, scenes).string();
        std::string target = top;
        const Json& topDoc = documents[top];
        if (manifest) {
            target = "scenes.json";
        } else if (rng.Percent(50) && topDoc.contains("include") && !topDoc["include"].empty()) {
            target = topDoc["include"][rng.Below(topDoc["include"].size())].get<std::string>();
        }
        Json doc = documents[target];
        std::string text;
        bool textMode = false;
        std::vector<std::string> raws;
        Case c{target, ""};
        for (std::size_t m = 0, count = 1 + rng.Below(3); m < count; ++m) {
            Mutate(doc, text, textMode, raws, rng, target, c.what);
        }
        if (!textMode) text = doc.dump(1);
        for (const std::string& raw : raws) {
            const std::string mark = Json(kRawMark).dump();
            std::size_t at = text.find(mark);
            if (at != std::string::npos) text.replace(at, mark.size(), raw);
        }
        WriteText(scenes / target, text);

        std::string error;
        bool ok;
        if (manifest) {
            std::vector<SceneEntry> listed;
            ok = LoadSceneManifest((scenes / "scenes.json").string(), listed, error, root);
        } else {
            ok = LoadSceneFile(entry.file, entry.name, static_cast<int>(sceneIndex), error, root) != nullptr;
        }
        WriteText(scenes / target, originals[target]);

        if (ok) {
            ++loaded;
            EXPECT_TRUE(error.empty()) << "case " << i << ":" << c.what << " in " << c.target << ": " << error;
        } else if (Located(error)) {
            ++located;
        } else {
            ++unlocated;
            ADD_FAILURE() << "case " << i << ":" << c.what << " in " << c.target
                          << ": unlocated error: " << error.substr(0, 400);
        }
    }
    std::printf("scene fuzz: seed %llu, %d cases, %d loaded, %d located errors, %d unlocated errors\n",
                static_cast<unsigned long long>(seed), cases, loaded, located, unlocated);
    EXPECT_GT(loaded, 0) << "no mutation left a loadable scene: the corpus is not exercised";
    EXPECT_GT(located, cases / 4);
}

}  // namespace
}  // namespace ff
