// The development aids stay in the game but out of a player's sight: the home screen's DEV button (the
// way to the test menu) shows only in a run started with them (--dev).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Runtime.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "game/GameComponents.h"

namespace fortfall {
namespace {

TEST(DevelopmentAids, TheShippedHomeScreenShowsItsDevButtonOnlyWithThem) {
    ff::RegisterEngineComponents();
    RegisterGameComponents();
    ff::MemoryPreferenceStore prefs;
    ff::Prefs::Install(&prefs);
    for (bool aids : {false, true}) {
        ff::Engine::Get().Shutdown();
        std::string error;
        auto home = ff::LoadSceneFile(std::string(FORTFALL_ASSET_DIR) + "/scenes/home.json", "Home", 0, error,
                                      FORTFALL_ASSET_DIR);
        ASSERT_TRUE(home) << error;
        ff::Engine::Get().app().developmentAids = aids;
        ff::Scene& scene = ff::Engine::Get().SetActiveScene(std::move(home));
        ff::GameObject* ui = scene.Find("HomeUi");
        ASSERT_NE(ui, nullptr);
        ff::Transform* dev = ui->transform().Find("DevButton");
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(dev->gameObject().activeInHierarchy(), aids) << (aids ? "with" : "without") << " the aids";
    }
    ff::Engine::Get().Shutdown();
    ff::Prefs::Install(nullptr);
}

}  // namespace
}  // namespace fortfall
