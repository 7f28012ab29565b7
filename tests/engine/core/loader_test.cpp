/*
 * Checks what the scene loader makes of JSON text: objects, templates, references and settings
 * when the input is good, and a single error line with the file, the JSON pointer and the cause
 * when it is not. Unit and Director are registered before each test so that the texts can name
 * them as component types, and Load turns a text into a scene without making it the active one.
 * The last two tests go through the engine's scene list and loader function instead, to see what a
 * scene change replaces, keeps and leaves alone on failure.
 */
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/RenderSettings.h"

namespace {
enum class Mood { CALM = 0, ANGRY = 1 };
}
// These spellings are what a scene file may write for a Mood, and they are also the list an error
// prints: expected a Mood (CALM, ANGRY). Each number has to match the enumerator of the same name.
FF_ENUM(Mood, {"CALM", 0}, {"ANGRY", 1})

namespace ff {
namespace {

// A plain struct rather than a component. Its own Fields lets the loader read it as an element of
// Director's list and carry the JSON pointer down into it, as in /stages/0/name.
struct Stage {
    std::string name;
    std::vector<int> fortPower;
    std::vector<Ref<Transform>> forts;
    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("fortPower", fortPower);
        v("forts", forts);
    }
};

// Holds the kinds of value the texts below feed to the loader: integer, float, flag, string,
// vector, colour, enum and object reference.
class Unit : public Component {
    FF_COMPONENT(Unit)
public:
    int power = 1;
    float speed = 0;
    bool flying = false;
    std::string label;
    Vec3 offset{0};
    Color tint;
    Mood mood = Mood::CALM;
    Ref<GameObject> body;
    // The strings are the JSON keys. A key that is not listed here is an error, as the row with
    // powr shows, so a new field has to be added here before a file can set it.
    template <class V>
    void Fields(V& v) {
        v("power", power);
        v("speed", speed);
        v("flying", flying);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("mood", mood);
        v("body", body);
    }
};

class Director : public Component {
    FF_COMPONENT(Director)
public:
    std::vector<Stage> stages;
    // Written in JSON as the path of an object and resolved to the Unit on that object. If the
    // object has none, the load fails.
    Ref<Unit> hero;
    // Points at the template itself, not at a live copy of it.
    Ref<GameObject> enemyTemplate;
    template <class V>
    void Fields(V& v) {
        v("stages", stages);
        v("hero", hero);
        v("enemyTemplate", enemyTemplate);
    }
};

class LoaderTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        // Type names in the text are looked up in the registry during the load, so both types must
        // be there first; an unregistered name such as Wizard stops the load.
        ComponentRegistry::Get().Register<Unit>();
        ComponentRegistry::Get().Register<Director>();
    }
    // Gives null and fills error on failure. The text comes from memory, so test.json is just the
    // name that messages start with, and 3 becomes the scene's build index.
    std::unique_ptr<Scene> Load(const std::string& text, std::string& error) {
        return LoadSceneText(text, "test.json", ".", "Test", 3, error);
    }
};

TEST_F(LoaderTest, LoadsObjectsTemplatesInstancesAndReferences) {
    // In references @ starts a path among the scene's objects and $ a path among the templates.
    // Boss is a copy of the Enemy template, with the values under set laid over the copied Unit.
    const char* text = R"({
      "settings": {"layers": ["Default", "Units"]},
      "templates": [
        {"name": "Enemy", "tag": "Enemy", "layer": "Units",
         "components": [{"type": "Unit", "power": 3, "mood": "ANGRY", "body": "$Enemy/Body", "tint": "#FF000080"}],
         "children": [{"name": "Body", "scale": 2}]}
      ],
      "objects": [
        {"name": "Level0", "children": [
          {"name": "Fort0", "position": [1, 0, 5]},
          {"name": "Fort1", "position": [-1, 0, 5], "rotation": [0, 90, 0]},
          {"name": "Boss", "instance": "Enemy", "position": [0, 0, 9], "set": {"Unit": {"speed": 2.5, "label": "boss"}}}
        ]},
        {"name": "Director", "active": false, "components": [{"type": "Director",
          "hero": "@Level0/Boss",
          "enemyTemplate": "$Enemy",
          "stages": [{"name": "first", "fortPower": [3, 4], "forts": ["@Level0/Fort0", "@Level0/Fort1"]}]}]}
      ]})";
    std::string error;
    auto s = Load(text, error);
    ASSERT_TRUE(s) << error;
    Scene& scene = Engine::Get().SetActiveScene(std::move(s));
    EXPECT_EQ(scene.buildIndex(), 3);

    GameObject* boss = scene.Find("Level0/Boss");
    ASSERT_NE(boss, nullptr);
    auto* unit = boss->GetComponent<Unit>();
    // Power and mood come from the template, speed and label from the instance's set block, so an
    // override changes single fields and leaves the rest of the component as copied.
    EXPECT_EQ(unit->power, 3);
    EXPECT_FLOAT_EQ(unit->speed, 2.5f);
    EXPECT_EQ(unit->label, "boss");
    EXPECT_EQ(unit->mood, Mood::ANGRY);
    // The last two digits of #FF000080 are the alpha: hexadecimal 80 is 128 out of 255.
    EXPECT_NEAR(unit->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(unit->body.Get(), &boss->transform().Find("Body")->gameObject());  // own child, remapped
    EXPECT_TRUE(boss->CompareTag("Enemy"));
    // A layer's number is its place in the settings list, so Default is 0 and Units is 1.
    EXPECT_EQ(boss->layer(), 1);
    EXPECT_EQ(boss->transform().position(), Vec3(0, 0, 9));

    auto* director = scene.Find("Director")->GetComponent<Director>();
    ASSERT_EQ(director->stages.size(), 1u);
    EXPECT_EQ(director->stages[0].fortPower, (std::vector<int>{3, 4}));
    EXPECT_EQ(director->stages[0].forts[1].Get(), &scene.Find("Level0/Fort1")->transform());
    // The path led to the Boss object, but the field holds the very Unit found on it.
    EXPECT_EQ(director->hero.Get(), unit);
    EXPECT_EQ(director->enemyTemplate.Get(), scene.FindTemplate("Enemy"));
    // An inactive object is still found by path, and its fields were filled like those of an
    // active one.
    EXPECT_FALSE(scene.Find("Director")->activeInHierarchy());
}

TEST_F(LoaderTest, BadInputStopsTheLoadWithFilePointerAndWhatWasExpected) {
    // Each row pairs a broken text with a piece of the error it must cause. Indices in the pointer
    // count from zero, so /objects/1/components/0/hero is the first component of the second
    // object.
    struct Case {
        std::string text;
        const char* message;
    };
    // The numbers sit just past a limit. 1e39 fits a double but not a float, whose largest value
    // is about 3.4e38, while 1e400 is too large even for a double and so fails in the parser.
    // 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits. In the last row the outer
    // object and its array are levels 1 and 2, so the 255th added bracket opens level 257, at
    // column 13 + 255 = 268.
    const Case cases[] = {
        {R"({"objects": [)", "test.json: parse error at line 1"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Wizard"}]}]})",
         "test.json: /objects/0/components/0/type: unknown component \"Wizard\""},
        {R"({"objects": [{"components": [{"type": "Unit", "powr": 2}]}]})",
         "test.json: /objects/0/components/0/powr: unknown field \"powr\""},
        {R"({"objects": [{"components": [{"type": "Unit", "power": "high"}]}]})",
         "/objects/0/components/0/power: expected an integer, got a string"},
        {R"({"objects": [{"components": [{"type": "Unit", "power": 1.5}]}]})",
         "/objects/0/components/0/power: expected an integer, got a number"},
        {R"({"objects": [{"components": [{"type": "Unit", "mood": "SAD"}]}]})",
         "/objects/0/components/0/mood: expected a Mood (CALM, ANGRY), got \"SAD\""},
        {R"({"objects": [{"components": [{"type": "Unit", "body": "@Nowhere"}]}]})",
         "/objects/0/components/0/body: dangling reference: no object at \"@Nowhere\""},
        {R"({"objects": [{"name": "A"}, {"components": [{"type": "Director", "hero": "@A"}]}]})",
         "/objects/1/components/0/hero: \"@A\" has no Unit component"},
        {R"({"templates": [{"name": "T"}, {"name": "T"}]})", "/templates/1/name: duplicate template \"T\""},
        {R"({"templates": [{"name": "T", "components": [{"type": "Unit", "body": "@A"}]}], "objects": [{"name": "A"}]})",
         "a template can only refer to templates"},
        {R"({"objects": [{"instance": "Missing"}]})", "/objects/0/instance: no template named \"Missing\""},
        {R"({"objects": [{"name": "A", "layer": "Air"}]})", "/objects/0/layer: unknown layer \"Air\""},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position: expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour: unknown object key \"colour\""},
        {R"({"objecs": []})", "/objecs: unknown section \"objecs\""},
        {R"({"include": ["no-such-file.json"]})", "/include/0: cannot read"},
        {R"({"objects": [{"components": [{"type": "Director", "stages": [{"name": 4}]}]}]})",
         "/objects/0/components/0/stages/0/name: expected a string, got an integer"},
        // Numbers a field cannot hold.
        {R"({"objects": [{"components": [{"type": "Unit", "speed": 1e39}]}]})",
         "test.json: /objects/0/components/0/speed: the number 1e+39 is beyond the range of a 32-bit float"},
        {R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
         "/objects/0/position/1: the number -1e+39 is beyond the range of a 32-bit float"},
        {R"({"objects": [{"name": "A", "scale": 1e300}]})", "/objects/0/scale: the number 1e+300 is beyond"},
        {"{\"objects\": [\n  {\"components\": [{\"type\": \"Unit\", \"speed\": 1e400}]}]}",
         "test.json: parse error at line 2, column 50: number overflow parsing '1e400'"},
        {R"({"objects": [{"components": [{"type": "Unit", "power": 4294967297}]}]})",
         "/objects/0/components/0/power: integer out of range: expected -2147483648 to 2147483647, got 4294967297"},
        {R"({"objects": [{"components": [{"type": "Unit", "power": 18446744073709551615}]}]})",
         "/objects/0/components/0/power: integer out of range"},
        {R"({"objects": [{"components": [{"type": "Unit", "power": -2147483649}]}]})",
         "/objects/0/components/0/power: integer out of range"},
        {R"({"objects": [{"components": [{"type": "Unit", "mood": 7}]}]})",
         "/objects/0/components/0/mood: expected a Mood (CALM, ANGRY), got 7"},
        {R"({"objects": [{"name": "A", "rotation": [0, 0, 0, 0]}]})",
         "/objects/0/rotation: expected a rotation quaternion [x, y, z, w] of non-zero length"},
        // Names from the file are echoed on one line, however they are spelt.
        {"{\"objects\": [{\"components\": [{\"type\": \"Wiz\\nard\\u0007\"}]}]}",
         "/objects/0/components/0/type: unknown component \"Wiz\\nard\\x07\""},
        {"[]", "test.json: (top level): expected a scene (an object), got an array"},
        {"{\"objects\": [" + std::string(300, '[') + std::string(300, ']') + "]}",
         "test.json: parse error at line 1, column 268: nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message left by an earlier row cannot satisfy this
        // one.
        std::string error;
        auto scene = Load(c.text, error);
        EXPECT_FALSE(scene) << c.text;
        // Looks for the message anywhere in the error, so a row may leave out the file name or the
        // end of the line.
        EXPECT_NE(error.find(c.message), std::string::npos) << "input: " << c.text << "\nerror: " << error;
        // A line break inside a name must be written out as an escape, or one error would spread
        // over several lines of a log.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(LoaderTest, AnErrorLineStaysShortWhateverTheFileHolds) {
    // 131072 characters. The name is an unknown object key, so it belongs in the error's pointer,
    // and the loader has to shorten it to stay under the 1000 checked below.
    const std::string longName(1 << 17, 'x');
    std::string error;
    EXPECT_FALSE(Load("{\"objects\": [{\"" + longName + "\": 1}]}", error));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(error.rfind("test.json: /objects/0/xxx", 0), 0u) << error.substr(0, 80);
    EXPECT_LT(error.size(), 1000u);
}

// Nesting is limited where the loader recurses: deep enough for any scene, never deep enough to
// exhaust the stack (800 levels did under the sanitizer).
TEST_F(LoaderTest, ObjectsNestAtMostSixtyFourLevels) {
    // Builds a chain in which each object is the only child of the one before. For two levels the
    // first loop opens both objects and the children list between them. The second loop then
    // closes the inner object together with that list, and last the outer object alone, whose own
    // list is closed by the return.
    auto nested = [](int levels) {
        std::string text = "{\"objects\": [";
        for (int i = 0; i < levels; ++i) text += std::string(i ? ", \"children\": [" : "") + "{\"name\": \"N\"";
        for (int i = 0; i < levels; ++i) text += i + 1 < levels ? "}]" : "}";
        return text + "]}";
    };
    std::string error;
    auto scene = Load(nested(64), error);
    ASSERT_TRUE(scene) << error;
    std::string path = "N";
    // 64 levels make a path of 64 names, the first N and 63 more. Finding its end shows that the
    // deepest object was really built.
    for (int i = 1; i < 64; ++i) path += "/N";
    EXPECT_NE(scene->Find(path), nullptr);

    // Each object takes two levels of JSON, itself and the list it stands in. 65 objects make 130
    // levels, which the parser accepts, so the object limit answers. 800 and 20000 objects go past
    // the parser's own 256 levels and fail there first.
    for (int levels : {65, 800, 20000}) {
        SCOPED_TRACE(levels);
        EXPECT_FALSE(Load(nested(levels), error));
        EXPECT_NE(error.find(levels == 65 ? "/children/0: objects nested deeper than 64 levels"
                                          : "parse error at line 1"),
                  std::string::npos)
            << error.substr(0, 300);
    }
}

// Settings the loader owns, at and past their limits: a scene that loads can always play.
TEST_F(LoaderTest, SceneSettingsOutsideTheirLimitsAreRefusedWithTheirPlace) {
    struct Case {
        const char* settings;
        const char* message;  // empty: loads
    };
    // Both ends of a range load. 4294967297 would become 1 if cut to 32 bits and then pass, so the
    // range has to be checked on the full number. Limits are printed as floats with nine digits,
    // which is why 0.05 shows as 0.0500000007. The row with 0.05 loads only when the value is
    // rounded to float before the comparison, since the double 0.05 is slightly smaller than that
    // limit.
    const Case cases[] = {
        {R"("crowdCapacity": 1)", ""},
        {R"("crowdCapacity": 8192)", ""},
        {R"("crowdCapacity": 0)", "/settings/crowdCapacity: integer out of range: expected 1 to 8192, got 0"},
        {R"("crowdCapacity": -5)", "/settings/crowdCapacity: integer out of range"},
        {R"("crowdCapacity": 8193)", "/settings/crowdCapacity: integer out of range"},
        {R"("crowdCapacity": 65536)", "/settings/crowdCapacity: integer out of range"},
        {R"("crowdCapacity": 2147483647)", "/settings/crowdCapacity: integer out of range"},
        {R"("crowdCapacity": 4294967297)", "/settings/crowdCapacity: integer out of range: expected 1 to 8192, got 4294967297"},
        {R"("crowdCapacity": 100.5)", "/settings/crowdCapacity: expected an integer, got a number"},
        {R"("navCellSize": 0.05)", ""},
        {R"("navCellSize": 5)", ""},
        {R"("navCellSize": 0)", "/settings/navCellSize: expected a cell size in metres from 0.0500000007 to 5, got 0"},
        {R"("navCellSize": -0.2)", "/settings/navCellSize: expected a cell size in metres"},
        {R"("navCellSize": 1e-9)", "/settings/navCellSize: expected a cell size in metres"},
        {R"("navCellSize": 1e39)", "/settings/navCellSize: the number 1e+39 is beyond the range of a 32-bit float"},
        {R"("navAgentRadius": 0)", ""},
        {R"("navAgentRadius": -0.1)", "/settings/navAgentRadius: expected an agent radius in metres from 0 to 5"},
        {R"("navAgentRadius": 1e6)", "/settings/navAgentRadius: expected an agent radius in metres from 0 to 5, got 1000000"},
        {R"("contactCellSize": 100)", ""},
        {R"("contactCellSize": 0)", "/settings/contactCellSize: expected a cell size in metres from 0.100000001 to 100"},
        {R"("contactCellSize": 1e-6)", "/settings/contactCellSize: expected a cell size in metres"},
        {R"("contactCellSize": 1e9)", "/settings/contactCellSize: expected a cell size in metres"},
        {R"("fogStart": 1e39)", "/settings/fogStart: the number 1e+39 is beyond the range of a 32-bit float"},
        {R"("sky": [0.5, 1e39, 0])", "/settings/sky/1: the number 1e+39 is beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::string error;
        auto scene = Load(std::string("{\"settings\": {") + c.settings + "}}", error);
        if (c.message[0] == '\0') {
            EXPECT_TRUE(scene) << error;
        } else {
            EXPECT_FALSE(scene);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    std::string error;
    // Getting past the checks is not enough; each value must also reach the struct of its module.
    // These numbers are exact in binary, so comparing floats for equality works here.
    auto scene = Load(R"({"settings": {"crowdCapacity": 8192, "navCellSize": 0.5, "navAgentRadius": 1.5, "contactCellSize": 4}})",
                      error);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->settings.Get<NavSettings>().crowdCapacity, 8192);
    EXPECT_EQ(scene->settings.Get<NavSettings>().cellSize, 0.5f);
    EXPECT_EQ(scene->settings.Get<NavSettings>().agentRadius, 1.5f);
    EXPECT_EQ(scene->settings.Get<PhysicsSettings>().contactCellSize, 4.0f);
}

// One "settings" section, read by each module's reader into the module's own struct; the pairs may come
// before the layers they name, and a key no module takes is refused.
TEST_F(LoaderTest, EachModuleGetsItsOwnSettingsFromTheSceneFile) {
    std::string error;
    auto scene = Load(R"({"settings": {"ignoreCollisions": [["Units", "Units"]], "layers": ["Default", "Units"],
                                      "crowdCapacity": 12, "sky": "#ff0000", "fogEnd": 90},
                         "materials": {"Stone": {"color": "#808080", "transparent": true}},
                         "models": {"Tower": [{"mesh": "box", "material": "Stone"}, {"mesh": "cone", "scale": 2}]},
                         "objects": [{"name": "U", "layer": "Units"}]})",
                      error);
    ASSERT_TRUE(scene) << error;
    const auto& physics = scene->settings.Get<PhysicsSettings>();
    EXPECT_EQ(physics.layers, (std::vector<std::string>{"Default", "Units"}));
    // Units is layer 1 and is paired with itself, hence the pair of 1 and 1.
    EXPECT_EQ(physics.ignoredLayerPairs, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(scene->Find("U")->layer(), 1);
    EXPECT_EQ(scene->settings.Get<NavSettings>().crowdCapacity, 12);
    // A key missing from the text leaves the struct's own default. Comparing with a fresh
    // NavSettings keeps this line right when that default changes.
    EXPECT_EQ(scene->settings.Get<NavSettings>().cellSize, NavSettings{}.cellSize);
    const auto& look = scene->settings.Get<RenderSettings>();
    EXPECT_EQ(look.skyColor.r, 1.0f);
    EXPECT_EQ(look.skyColor.g, 0.0f);
    EXPECT_EQ(look.fogEnd, 90.0f);
    EXPECT_EQ(look.fogStart, RenderSettings{}.fogStart);
    ASSERT_EQ(look.materials.count("Stone"), 1u);
    EXPECT_TRUE(look.materials.at("Stone").transparent);
    ASSERT_EQ(look.models.at("Tower").size(), 2u);
    EXPECT_EQ(look.models.at("Tower")[0].material, "Stone");
    // A single number for scale is spread over all three axes, so 2 is read as (2, 2, 2).
    EXPECT_EQ(look.models.at("Tower")[1].scale, Vec3(2.0f));

    // A file that sets nothing leaves every module at its defaults.
    scene = Load(R"({"objects": []})", error);
    ASSERT_TRUE(scene) << error;
    // A file that names no layers still gets one, Default, so objects have a layer 0 to be on.
    EXPECT_EQ(scene->settings.Get<PhysicsSettings>().layers, (std::vector<std::string>{"Default"}));
    EXPECT_EQ(scene->settings.Get<PhysicsSettings>().contactCellSize, PhysicsSettings{}.contactCellSize);
    EXPECT_EQ(scene->settings.Get<NavSettings>().crowdCapacity, NavSettings{}.crowdCapacity);
    EXPECT_TRUE(scene->settings.Get<RenderSettings>().materials.empty());

    // One unknown key refuses the whole file, even next to a key that is valid.
    EXPECT_FALSE(Load(R"({"settings": {"crowdCapacity": 12, "shadows": true}})", error));
    EXPECT_NE(error.find(": /settings/shadows: unknown setting \"shadows\""), std::string::npos) << error;
}

TEST_F(LoaderTest, TemplatesAreSharedThroughIncludesAndManifestNamesScenes) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("fortfall-loader-" + std::to_string(::getpid()));
    fs::create_directories(dir / "shared");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader opens the file.
    std::ofstream(dir / "shared" / "units.json") << R"({"templates": [{"name": "Mob", "components": [{"type": "Unit", "power": 5}]}]})";
    // The include is written relative to the folder of this file. The test never changes the
    // working directory, so the loader has to resolve the path from there.
    std::ofstream(dir / "battle.json") << R"({"include": ["shared/units.json"], "objects": [{"name": "M", "instance": "Mob"}]})";
    // The file home.json is listed but never written, which sets up the failed load further down.
    std::ofstream(dir / "scenes.json") << R"({"scenes": [{"name": "Home", "file": "home.json"}, {"name": "Battle", "file": "battle.json"}]})";

    std::vector<SceneEntry> scenes;
    std::string error;
    ASSERT_TRUE(LoadSceneManifest((dir / "scenes.json").string(), scenes, error)) << error;
    ASSERT_EQ(scenes.size(), 2u);
    Engine& engine = Engine::Get();
    engine.SetSceneList(scenes);
    engine.SetSceneLoader(FileSceneLoader());
    // Build indices follow the order of the manifest: Home is 0 and Battle is 1.
    EXPECT_EQ(engine.BuildIndexOf("Battle"), 1);
    ASSERT_TRUE(engine.LoadSceneNow(1)) << engine.lastSceneError();
    EXPECT_EQ(SceneManager::ActiveName(), "Battle");
    EXPECT_EQ(engine.activeScene()->Find("M")->GetComponent<Unit>()->power, 5);

    // A missing scene file fails with one clear error and leaves the scene in place.
    LogCapture log;
    // The new scene has to load completely before the old one is given up, so after this failure
    // Battle is still active under index 1.
    EXPECT_FALSE(engine.LoadSceneNow(0));
    EXPECT_NE(engine.lastSceneError().find("home.json: cannot read the scene file"), std::string::npos);
    EXPECT_EQ(SceneManager::ActiveBuildIndex(), 1);
    EXPECT_EQ(log.Errors().size(), 1u);
    fs::remove_all(dir);
}

TEST_F(LoaderTest, SceneLoadReplacesTheSceneAtEndOfFrameAndKeepsDontDestroyOnLoad) {
    Engine& engine = Engine::Get();
    engine.SetSceneList({{"A", "a"}, {"B", "b"}});
    // The engine takes any function that turns a list entry into a scene. This one builds it in
    // memory, so the file names a and b are never opened, and the object InA or InB marks which
    // scene was made.
    engine.SetSceneLoader([](const SceneEntry& e, int index, std::string&) {
        auto s = std::make_unique<Scene>(e.name, index);
        s->CreateGameObject("In" + e.name);
        return s;
    });
    ASSERT_TRUE(engine.LoadSceneNow(0));
    GameObject* keeper = engine.activeScene()->CreateGameObject("Keeper");
    engine.DontDestroyOnLoad(*keeper);
    // One reference to an ordinary object of scene A and one to the object marked to stay: the
    // same scene change must clear the first and keep the second.
    Ref<GameObject> inA(engine.activeScene()->Find("InA"));
    Ref<GameObject> keep(keeper);

    // Only asks for the change. The index still reads 0 until a frame has been ticked, so code
    // that runs later in the same frame keeps its scene.
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::ActiveBuildIndex(), 0);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveBuildIndex(), 1);
    EXPECT_FALSE(inA);
    EXPECT_TRUE(keep);

    SceneManager::LoadSceneAsync(0);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveBuildIndex(), 1);  // the background load lands a frame later
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveBuildIndex(), 0);
}

}  // namespace
}  // namespace ff
