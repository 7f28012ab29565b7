// `--check-scenes` on scene sets that load but cannot be played: each is one located error line for the
// scene it breaks, the other scenes still pass.
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "AppRun.h"

namespace {

namespace fs = std::filesystem;
using fortfall::test::GameRun;
using Json = nlohmann::json;

// Calls `visit` on every object of the JSON tree, depth first.
void EachObject(Json& j, const std::function<void(Json&)>& visit) {
    if (j.is_object()) {
        // Visited before its children, so the walk goes on through whatever the visit left: a list
        // it emptied is not entered. A visit may change its own object, but not the containers
        // above it, which are still being iterated.
        visit(j);
        for (auto& [key, value] : j.items()) EachObject(value, visit);
    } else if (j.is_array()) {
        for (Json& value : j) EachObject(value, visit);
    }
}

class CheckScenesTest : public fortfall::test::AppRun {
protected:
    // A copy of the shipped scenes with one file changed by `change`.
    void Break(const std::string& file, const std::function<void(Json&)>& change) {
        // Each case starts from unchanged scenes. The copy below has no overwrite option, so it
        // would throw on files left by the case before.
        fs::remove_all(dir / "assets");
        // The copy makes only the last folder of its target path, so the parent has to exist
        // first.
        fs::create_directories(dir / "assets");
        fs::copy(fs::path(FORTFALL_ASSET_DIR) / "scenes", dir / "assets/scenes", fs::copy_options::recursive);
        const fs::path path = dir / "assets/scenes" / file;
        // The temporary stream closes at the end of this statement, before the same file is opened
        // for writing.
        Json j = Json::parse(std::ifstream(path));
        change(j);
        // Closed and flushed at the semicolon, so the app started by Check() reads the whole file.
        std::ofstream(path) << j.dump(1);
    }
    GameRun Check() { return Game("--check-scenes --assets " + (dir / "assets").string()); }
};

TEST_F(CheckScenesTest, SceneSetsThatLoadButCannotBePlayedAreLocatedErrors) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(Json&)> change;
        const char* scene;    // the line that fails
        const char* message;  // what it says
    };
    const Case cases[] = {
        {"the consent scene emptied", "consent.json", [](Json& j) { j["objects"] = Json::array(); },
         "FAIL  6 Consent", "consent.json: /objects: the consent scene has no GDPRConsent gate"},
        {"the walkable ground moved off the lane", "battle0.json",
         [](Json& j) {
             // Only the surfaces move, 400 along the third axis; what stood on them stays put.
             // Objects without a type read as "" and are passed over.
             EachObject(j, [](Json& o) {
                 if (o.value("type", "") == "NavSurface")
                     o["center"][2] = o["center"][2].get<double>() + 400.0;
             });
         },
         "FAIL  1 Battle0", "stands off every walkable surface of the level"},
        {"no cannon models", "battle0.json",
         [](Json& j) {
             // Both keys are tested first, so no object gains a cannon list it did not have.
             EachObject(j, [](Json& o) {
                 if (o.contains("PlayerController") && o["PlayerController"].contains("cannons"))
                     o["PlayerController"]["cannons"] = Json::array();
             });
         },
         "FAIL  1 Battle0", "PlayerController: no cannon models (cannons is empty)"},
        {"a UI template of 5,000 components", "shared/ui.json",
         [](Json& j) {
             Json& tmpl = j["templates"][0];
             // A copy, not a reference: the list it comes from is emptied next. A template without
             // components gets a StartEvent to repeat instead.
             Json one = tmpl.contains("components") && !tmpl["components"].empty()
                            ? tmpl["components"][0]
                            : Json{{"type", "StartEvent"}};
             tmpl["components"] = Json::array();
             for (int i = 0; i < 5000; ++i) tmpl["components"].push_back(one);
         },
         "FAIL", "/templates/0/components: 5000 components on one object (at most 64)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Break(c.file, c.change);
        GameRun r = Check();
        // The app's own exit code; a run ended by a signal would read as -1.
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find(c.scene), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        int failures = 0;
        for (size_t at = r.out.find("FAIL"); at != std::string::npos; at = r.out.find("FAIL", at + 1))
            ++failures;
        // A shared file may break several scenes at once, so its case names no scene and its
        // failures are not counted.
        if (std::string(c.file) != "shared/ui.json") {
            EXPECT_EQ(failures, 1) << r.out;
        }
    }
}

}  // namespace
