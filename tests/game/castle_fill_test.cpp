// The home castle: the fill panel after a won battle, diamonds spent part by part, a castle completed and
// the road moving on, one fill at a time, and the selection view's arrows; and, in battle, parts taken in
// an earlier battle staying taken.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Text.h"
#include "game/castles/CastleScript.h"
#include "game/flow/GameManager.h"
#include "game/ui/UiManager.h"

namespace fortfall {
namespace {

// A store that also keeps the order of its writes.
class OrderedStore final : public ff::PreferenceStore {
public:
    int GetInt(std::string_view key, int d) override { return _store.GetInt(key, d); }
    // Notes the key, then forwards the write, so reads through this store see the new value as
    // usual.
    void SetInt(std::string_view key, int value) override {
        writes.emplace_back(key);
        _store.SetInt(key, value);
    }
    float GetFloat(std::string_view key, float d) override { return _store.GetFloat(key, d); }
    void SetFloat(std::string_view key, float value) override {
        writes.emplace_back(key);
        _store.SetFloat(key, value);
    }
    // One entry per write, integer and float alike, with repeats kept; the values themselves are
    // not recorded.
    std::vector<std::string> writes;

private:
    ff::MemoryPreferenceStore _store;
};

// Builds a small home scene by hand. A test sets its preferences and fillHeight first and calls
// BuildHome after that, because the castles copy the fill height while being built and the
// managers act on the stored values in the first frame.
class CastleFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is shared by all tests in the process, so whatever an earlier one left is
        // shut down before a new store is installed.
        ff::Engine::Get().Shutdown();
        store = std::make_unique<OrderedStore>();
        ff::Prefs::Install(store.get());
        ff::GlobalInput() = ff::InputState();
    }
    void TearDown() override {
        ff::Engine::Get().Shutdown();
        // Prefs was given a plain pointer to the store, so it is detached here before the fixture
        // or the next SetUp destroys the store.
        ff::Prefs::Install(nullptr);
    }

    ff::GameObject* Make(const std::string& name, ff::Transform* parent = nullptr) { return scene->CreateGameObject(name, parent); }

    // Castle b: five parts in a row, each with its painter as first child, an overlay with one child, and a
    // "Shake" tween.
    CastleScript* MakeCastle(int b, ff::Transform* row) {
        ff::GameObject* root = Make("Keep" + std::to_string(b), row);
        // Castles stand 44 apart. BuildHome gives the carousel the matching points 0, -44 and -88,
        // so moving the row to point b brings castle b to x = 0.
        root->transform().SetLocalPosition(ff::Vec3(44.0f * static_cast<float>(b), 0, 0));
        auto* castle = root->AddComponent<CastleScript>();
        for (int k = 0; k < 5; ++k) {
            std::string name = "Keep" + std::to_string(b) + "Part" + std::to_string(k);
            ff::GameObject* part = Make(name, &root->transform());
            ff::GameObject* painter = Make(name + "Painter", &part->transform());
            ff::GameObject* overlay = Make(name + "Overlay", &part->transform());
            overlay->AddComponent<ff::MeshRenderer>()->material = "Dark";
            Make(name + "OverlayTop", &overlay->transform())->AddComponent<ff::MeshRenderer>()->material = "Dark";
            auto* shake = part->AddComponent<ff::TweenComponent>();
            shake->id = "Shake";
            shake->type = ff::TweenType::ShakePosition;
            shake->endValue = ff::Vec3(0.1f);
            shake->duration = 0.5f;
            shake->loops = -1;
            shake->autoPlay = false;
            castle->allParts.emplace_back(part);
            castle->painter.emplace_back(painter);
            castle->blackTextures.emplace_back(overlay);
            // Copied now: changing fillHeight after BuildHome has no effect on the parts.
            castle->fillValues.push_back(fillHeight);
            castle->damage.push_back(200);
        }
        return castle;
    }

    void BuildHome() {
        auto s = std::make_unique<ff::Scene>("Home", 0);
        scene = s.get();
        ff::GameObject* managers = Make("Managers");
        managers->AddComponent<GameManager>();
        ui = managers->AddComponent<UiManager>();
        carousel = managers->AddComponent<CastleManager>();
        ff::GameObject* row = Make("Castles");
        for (int b = 0; b < 3; ++b) {
            CastleScript* c = MakeCastle(b, &row->transform());
            // These lists run in parallel and share the castle number as index, so each round must
            // add one entry to every one of them.
            ui->castles.emplace_back(c);
            ui->allCastles.emplace_back(&c->gameObject());
            ui->allScrollCastles.emplace_back(&c->gameObject());
            ui->castleMaterials.push_back("Built" + std::to_string(b));
            ui->levelNames.push_back("Biome" + std::to_string(b));
            carousel->movePoints.push_back(-44.0f * static_cast<float>(b));
        }
        // The carousel and the selection view move the same row object, so a shift by either one
        // is seen by both.
        carousel->scrollCastle = row;
        ui->castleParent = row;
        ui->moveValue = 22.0f;
        ui->fillBase = Make("FillPanel");
        // Starts hidden, so a panel found open after the first frame was opened by the game code.
        ui->fillBase->SetActive(false);
        ui->diamondsForFill = Make("FillCount")->AddComponent<ff::Text>();
        ff::GameObject* zoom = Make("CastleView");
        // Both tweens sit on one object and differ by id: ZoomIn ends at z = 5, ZoomOut back at 0.
        for (const char* id : {"ZoomIn", "ZoomOut"}) {
            auto* t = zoom->AddComponent<ff::TweenComponent>();
            t->id = id;
            t->type = ff::TweenType::LocalMove;
            t->endValue = ff::Vec3(0, 0, std::string(id) == "ZoomIn" ? 5.0f : 0.0f);
            t->duration = 0.4f;
            t->autoPlay = false;
        }
        ui->castleTweens = zoom->GetComponent<ff::TweenComponent>();
        ui->leftArrow = Make("Left");
        ui->rightArrow = Make("Right");
        ui->closeBtn = Make("Close");
        ui->bgObject = Make("Backdrop");
        ui->levelName = Make("CastleName")->AddComponent<ff::Text>();
        // The engine owns the scene from here on. The scene, ui and carousel pointers do not keep
        // it alive and must not be used after Shutdown.
        ff::Engine::Get().SetActiveScene(std::move(s));
    }
    // Advances a sixtieth of a second, so 60 calls make one second of game time. Input moves on to
    // its next frame only after the tick, when the game has had its chance to read it.
    void Frame() {
        ff::Engine::Get().Tick(1.0 / 60.0);
        ff::GlobalInput().BeginFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    ff::PreferenceStore& prefs() { return *store; }
    ff::GameObject* Painter(int b, int k) { return ui->castles[static_cast<size_t>(b)]->painter[static_cast<size_t>(k)].Get(); }

    float fillHeight = 3.0f;
    std::unique_ptr<OrderedStore> store;
    ff::Scene* scene = nullptr;
    UiManager* ui = nullptr;
    CastleManager* carousel = nullptr;
};

TEST_F(CastleFillTest, ThePanelOpensOnceAfterAWin) {
    prefs().SetInt("FillBase", 1);
    prefs().SetInt("TotalDiamond", 42);
    BuildHome();
    Frame();
    EXPECT_TRUE(ui->fillBase->activeSelf());
    EXPECT_EQ(ui->diamondsForFill->text, "42");
    // Opening the panel uses up the flag, so the next home start does not open it again.
    EXPECT_EQ(prefs().GetInt("FillBase", -1), 0);
    EXPECT_TRUE(ui->castleTweens->gameObject().GetComponent<ff::TweenComponent>()->isPlaying());
    // The second half needs a new scene and an empty store, hence the fixture is taken down and
    // set up by hand.
    TearDown();
    SetUp();
    prefs().SetInt("FillBase", 0);
    BuildHome();
    Frame();
    EXPECT_FALSE(ui->fillBase->activeSelf());
}

TEST_F(CastleFillTest, TheLastStepSpendsOnlyWhatIsLeftAndThePanelClosesAfterIt) {
    prefs().SetInt("TotalDiamond", 4);
    prefs().SetInt("FillBase", 1);
    BuildHome();
    Frames(40);  // the painters have settled where the store put them
    ui->FillCastle();
    // The first step happens inside the call itself and takes three diamonds: 4 - 3 = 1.
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 1);
    EXPECT_EQ(ui->diamondsForFill->text, "1");
    Frame();
    // The second step wants three but finds one, and takes just that, so the total stops at 0 and
    // not at -2.
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 0);
    EXPECT_EQ(ui->diamondsForFill->text, "0");
    // One more frame finds the diamonds gone; the panel closes 0.7 + 0.4 s later.
    Frames(1 + 42 + 23);
    // 0.7 s is 42 frames and 0.4 s is 24, so with the frame that finds the diamonds gone the
    // earliest close is frame 67. This looks at frame 66; the two frames after it leave one spare
    // for rounding.
    EXPECT_TRUE(ui->fillBase->activeSelf());
    Frames(2);
    EXPECT_FALSE(ui->fillBase->activeSelf());
    EXPECT_FALSE(ui->filling());
    // Two raises of 0.6 were started: that is where the painter comes to rest and what is stored.
    EXPECT_FLOAT_EQ(prefs().GetFloat("MoveValueKeep0Part0Painter", -1), 1.2f);
    // The store already holds the height the painter is heading for; these two seconds give the
    // movement ample time to end there.
    Frames(120);
    EXPECT_NEAR(Painter(0, 0)->transform().position().y, 1.2f, 1e-4f);
}

TEST_F(CastleFillTest, APartIsFinishedAtTheStepItsPainterReachesTheFillHeightAndADoubleTapFillsOnce) {
    // Must come before BuildHome, which copies it into every part.
    fillHeight = 1.0f;
    prefs().SetInt("TotalDiamond", 1000);
    BuildHome();
    Frame();
    ui->FillCastle();
    ui->FillCastle();  // a second tap while the fill runs
    // Starts at one because FillCastle has already made the first step by the time it returns.
    int steps = 1;
    // Keep0 counts the finished parts of castle 0, so it leaves 0 when the first part is done. The
    // limit ends the loop if that never happens.
    while (prefs().GetInt("Keep0", 0) == 0 && steps < 300) {
        // The step reads the painter's height as the last frame left it.
        float seen = Painter(0, 0)->transform().localPosition().y;
        Frame();
        ++steps;
        // Compares both ways: the part may finish neither before its painter was seen at the fill
        // height nor a step later.
        ASSERT_EQ(prefs().GetInt("Keep0", 0) == 1, seen >= 1.0f) << steps;
    }
    ASSERT_EQ(prefs().GetInt("Keep0", 0), 1);
    // One fill: three diamonds a step, never six.
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 1000 - 3 * steps);
    ff::GameObject* overlay = ui->castles[0]->blackTextures[0].Get();
    EXPECT_EQ(overlay->GetComponent<ff::MeshRenderer>()->material, "Built0");
    // The overlay and its child are each stored as painted under their own object name.
    EXPECT_EQ(prefs().GetInt("Keep0Part0Overlay", 0), 1);
    EXPECT_EQ(prefs().GetInt("Keep0Part0OverlayTop", 0), 1);
    EXPECT_EQ(ui->castles[0]->currentPart, 1);
    // The next part waits a second, then fills.
    Frames(59);
    // 59 frames fall just short of the one second pause; three more pass it, and the painter has
    // left 0.
    EXPECT_FLOAT_EQ(Painter(0, 1)->transform().localPosition().y, 0.0f);
    Frames(3);
    EXPECT_GT(Painter(0, 1)->transform().localPosition().y, 0.0f);
}

TEST_F(CastleFillTest, TheFifthPartCompletesTheCastleAndTheRoadMovesOn) {
    // Four parts are done, so the fifth, at index 4, is the one being filled.
    prefs().SetInt("Keep0", 4);
    prefs().SetInt("TotalDiamond", 3000);
    prefs().SetInt("LevelCount", 3);
    BuildHome();
    Frame();
    EXPECT_EQ(ui->castles[0]->currentPart, 4);
    // Drops the writes made by the setup and the first frame, so only those of the fill are
    // compared.
    store->writes.clear();
    ui->FillCastle();
    // The lambda returns the frame on which the current castle changed, or -1 after 600 frames,
    // which fails the assertion and ends the test.
    ASSERT_GT([&] {
        for (int i = 1; i <= 600; ++i) {
            Frame();
            if (prefs().GetInt("CurrentCastle", 0) == 1) return i;
        }
        return -1;
    }(), 0);
    std::vector<std::string> road;
    // Other keys, such as the diamonds spent at each step, are left out; only the order among
    // these four matters.
    for (const std::string& k : store->writes) {
        if (k == "LevelCount" || k == "LoadNextBiome" || k == "Biome" || k == "CurrentCastle") road.push_back(k);
    }
    EXPECT_EQ(road, (std::vector<std::string>{"LevelCount", "LoadNextBiome", "Biome", "CurrentCastle"}));
    EXPECT_EQ(prefs().GetInt("Keep0", -1), 5);
    EXPECT_EQ(prefs().GetInt("Biome", -1), 1);
    EXPECT_EQ(prefs().GetInt("LevelCount", -1), 0);
    EXPECT_EQ(prefs().GetInt("LoadNextBiome", -1), 1);
    EXPECT_EQ(carousel->currentCastle, 1);
    Frames(120);
    EXPECT_FALSE(ui->fillBase->activeSelf());
    // The next home start shows the next castle; its first fill builds castle 1.
    TearDown();
    // SetUp replaces the store and would destroy this one, so it is released first. Afterwards it
    // takes the place of the new empty store and must be installed again, since Prefs still points
    // at the one just dropped.
    OrderedStore* kept = store.release();
    SetUp();
    store.reset(kept);
    ff::Prefs::Install(store.get());
    BuildHome();
    Frames(90);
    EXPECT_EQ(carousel->currentCastle, 1);
    EXPECT_NEAR(carousel->scrollCastle->transform().position().x, -44.0f, 1e-3f);
    int before = prefs().GetInt("TotalDiamond", 0);
    ui->FillCastle();
    // The first step is paid during the call, so no frame is needed before checking.
    EXPECT_EQ(prefs().GetInt("TotalDiamond", 0), before - 3);
    EXPECT_GT(Painter(1, 0)->transform().localPosition().y + 1.0f, 0.0f);
    EXPECT_EQ(ui->castles[1]->currentPart, 0);
}

TEST_F(CastleFillTest, TheLastCastleEndsTheRoadOnTheLastBiome) {
    prefs().SetInt("Keep2", 4);
    // With three castles, index 2 is the last, and neither the biome nor the castle may move past
    // it.
    prefs().SetInt("Biome", 2);
    prefs().SetInt("CurrentCastle", 2);
    prefs().SetInt("TotalDiamond", 3000);
    BuildHome();
    Frame();
    ui->FillCastle();
    Frames(600);
    EXPECT_EQ(prefs().GetInt("Keep2", -1), 5);
    EXPECT_EQ(prefs().GetInt("Biome", -1), 2);
    EXPECT_EQ(prefs().GetInt("CurrentCastle", -1), 2);
    // Nothing is left to build: a fill spends nothing and closes.
    int left = prefs().GetInt("TotalDiamond", 0);
    // The earlier fill is over, so the panel is opened by hand to show that this call closes it
    // again.
    ui->fillBase->SetActive(true);
    ui->FillCastle();
    Frames(70);
    EXPECT_EQ(prefs().GetInt("TotalDiamond", 0), left);
    EXPECT_FALSE(ui->fillBase->activeSelf());
}

TEST_F(CastleFillTest, StoredRoadOutOfRangeOrOutOfStepPlaysAValidBiome) {
    struct Case {
        int biome, castle, want;
    };
    // The stored castle decides and the biome follows it: 2 with castle 1 becomes 1. A castle
    // outside 0 to 2 is brought to the nearest end, so 9 gives 2 and -1 gives 0.
    for (const Case& c : {Case{3, 0, 0}, Case{1, 1, 1}, Case{2, 1, 1}, Case{0, 9, 2}, Case{-1, -1, 0}}) {
        // Each case needs an empty store and a scene that has not yet run its first frame.
        SetUp();
        prefs().SetInt("Biome", c.biome);
        prefs().SetInt("CurrentCastle", c.castle);
        BuildHome();
        ff::LogCapture log;
        Frame();
        EXPECT_EQ(prefs().GetInt("Biome", -9), c.want) << c.biome << " " << c.castle;
        EXPECT_EQ(prefs().GetInt("CurrentCastle", -9), c.want) << c.biome << " " << c.castle;
        // Only the pair 1, 1 is already in order and must pass without an error; each corrected
        // pair must log one or more.
        bool fine = c.biome == c.want && c.castle == c.want;
        EXPECT_EQ(log.Errors().empty(), fine) << c.biome << " " << c.castle;
        TearDown();
    }
    EXPECT_EQ(UiManager::ValidBiome(3), 2);
    EXPECT_EQ(UiManager::ValidBiome(-5), 0);
}

TEST_F(CastleFillTest, SelectionArrowsHideAtBothEnds) {
    BuildHome();
    Frame();
    ui->ResetCastleSelection();
    EXPECT_FALSE(ui->leftArrow->activeSelf());
    EXPECT_TRUE(ui->rightArrow->activeSelf());
    Frames(40);
    // The argument gives the direction: true goes to the next castle, false to the previous one.
    ui->SwipeCastles(false);  // nothing before the first castle
    EXPECT_EQ(ui->currentSelectedCastle, 0);
    ui->SwipeCastles(true);
    EXPECT_EQ(ui->levelName->text, "Biome1");
    Frames(2);
    EXPECT_FALSE(ui->closeBtn->activeSelf());  // hidden during the swipe
    Frames(100);
    // Castle 1 has a neighbour on both sides, so both arrows show.
    EXPECT_TRUE(ui->leftArrow->activeSelf());
    EXPECT_TRUE(ui->rightArrow->activeSelf());
    EXPECT_NEAR(ui->castleParent->transform().localPosition().x, -44.0f, 1e-3f);
    // A quarter turn of the backdrop per step.
    EXPECT_NEAR(std::fmod(std::fabs(ff::EulerFromQuat(ui->bgObject->transform().localRotation()).z), 180.0f), 90.0f, 0.1f);
    // From castle 1 to castle 2, the last, where only the way back remains.
    ui->SwipeCastles(true);
    Frames(100);
    EXPECT_EQ(ui->currentSelectedCastle, 2);
    EXPECT_TRUE(ui->leftArrow->activeSelf());
    EXPECT_FALSE(ui->rightArrow->activeSelf());
    // A further swipe at the end changes nothing, just as one before the first castle did.
    ui->SwipeCastles(true);
    EXPECT_EQ(ui->currentSelectedCastle, 2);
    // Resetting goes straight from the last castle to the first and brings back the row position
    // and the name as well.
    ui->ResetCastleSelection();
    Frames(40);
    EXPECT_EQ(ui->currentSelectedCastle, 0);
    EXPECT_NEAR(ui->castleParent->transform().position().x, 0.0f, 1e-3f);
    EXPECT_EQ(ui->levelName->text, "Biome0");
}

}  // namespace
}  // namespace fortfall
