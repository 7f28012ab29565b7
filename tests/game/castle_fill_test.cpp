// The home castle: the fill panel after a won battle, diamonds spent part by part (each step's spend and
// the progress it pays for landing together), the part's look rising with its painter, a tap skipping a
// fill, a castle completed and the road moving on, and the selection view's arrows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/input/GlobalInput.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/castles/CastleProgress.h"
#include "engine/tween/TweenComponent.h"
#include "engine/ui/Text.h"
#include "game/castles/CastleScript.h"
#include "game/flow/GameManager.h"
#include "game/ui/UiManager.h"

namespace fortfall {
namespace {

// A store that keeps the order of its writes and models the save file: a write lands in `file` at once,
// or with the rest of its transaction at the outermost end. `onLand` sees the file after every landing,
// each a point at which a kill could leave it.
class OrderedStore final : public ff::PreferenceStore {
public:
    int GetInt(std::string_view key, int d) override { return _store.GetInt(key, d); }
    void SetInt(std::string_view key, int value) override {
        writes.emplace_back(key);
        _store.SetInt(key, value);
        Write(key, value);
    }
    float GetFloat(std::string_view key, float d) override { return _store.GetFloat(key, d); }
    void SetFloat(std::string_view key, float value) override {
        writes.emplace_back(key);
        _store.SetFloat(key, value);
        Write(key, value);
    }
    void BeginTransaction() override { ++_depth; }
    void EndTransaction() override {
        if (_depth > 0 && --_depth == 0) Land();
    }
    double File(const std::string& key, double missing = 0.0) const {
        auto it = file.find(key);
        return it == file.end() ? missing : it->second;
    }
    std::vector<std::string> writes;
    std::map<std::string, double> file;
    std::function<void()> onLand;
    int landings = 0;

private:
    void Write(std::string_view key, double value) {
        _pending.emplace_back(std::string(key), value);
        if (_depth == 0) Land();
    }
    void Land() {
        if (_pending.empty()) return;
        for (auto& [key, value] : _pending) file[key] = value;
        _pending.clear();
        ++landings;
        if (onLand) onLand();
    }
    ff::MemoryPreferenceStore _store;
    std::vector<std::pair<std::string, double>> _pending;
    int _depth = 0;
};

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
        root->transform().SetLocalPosition(ff::Vec3(44.0f * static_cast<float>(b), 0, 0));
        auto* castle = root->AddComponent<CastleScript>();
        for (int k = 0; k < 5; ++k) {
            std::string name = "Keep" + std::to_string(b) + "Part" + std::to_string(k);
            ff::GameObject* part = Make(name, &root->transform());
            ff::GameObject* painter = Make(name + "Painter", &part->transform());
            painter->AddComponent<ff::MeshRenderer>()->material = "Painter";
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
            ff::GameObject* burst = Make(name + "Built", &part->transform());
            burst->AddComponent<ff::ParticleBurst>()->playOnEnable = false;
            castle->builtBursts.emplace_back(burst);
            castle->allParts.emplace_back(part);
            castle->painter.emplace_back(painter);
            castle->blackTextures.emplace_back(overlay);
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
            ui->castles.emplace_back(c);
            ui->allCastles.emplace_back(&c->gameObject());
            ui->allScrollCastles.emplace_back(&c->gameObject());
            ui->castleMaterials.push_back("Built" + std::to_string(b));
            ui->levelNames.push_back("Biome" + std::to_string(b));
            carousel->movePoints.push_back(-44.0f * static_cast<float>(b));
        }
        carousel->scrollCastle = row;
        ui->castleParent = row;
        ui->moveValue = 22.0f;
        ui->fillBase = Make("FillPanel");
        ui->fillBase->SetActive(false);
        ui->diamondsForFill = Make("FillCount", &ui->fillBase->transform())->AddComponent<ff::Text>();
        ui->fillPartText = Make("FillPart", &ui->fillBase->transform())->AddComponent<ff::Text>();
        ui->fillNeedText = Make("FillNeed", &ui->fillBase->transform())->AddComponent<ff::Text>();
        ui->fillProgressBar = Make("FillBar", &ui->fillBase->transform())->AddComponent<ff::Image>();
        ff::GameObject* build = Make("BuildButton", &ui->fillBase->transform());
        build->AddComponent<ff::Image>()->color = ff::Color{1.0f, 0.7f, 0.1f, 1.0f};
        ui->buildButton = build->AddComponent<ff::Button>();
        ui->buildLabel = Make("Label", &build->transform())->AddComponent<ff::Text>();
        ff::GameObject* zoom = Make("CastleView");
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
        ff::Engine::Get().SetActiveScene(std::move(s));
    }
    void Frame() {
        ff::Engine::Get().Tick(1.0 / 60.0);
        ff::GlobalInput().BeginFrame();
    }
    // A finger down and up again, as a tap on the screen.
    void Tap() {
        ff::GlobalInput().PointerPressed(270.0f, 900.0f);
        Frame();
        ff::GlobalInput().PointerReleased(270.0f, 900.0f);
        Frame();
    }
    // Diamonds a castle of the fixture holds in its parts by the file: every built part's price and what
    // the current part's painter rests on (parents at height 0, unscaled: the stored height is local).
    int Invested(int b) const {
        const std::string name = "Keep" + std::to_string(b);
        int built = static_cast<int>(store->File(name));
        int cost = CastleProgress::Cost(0.0f, fillHeight);
        int spent = cost * std::min(built, 5);
        if (built < 5) {
            double rest = store->File("MoveValue" + name + "Part" + std::to_string(built) + "Painter");
            spent += CastleProgress::Paid(0.0f, fillHeight, static_cast<float>(rest));
        }
        return spent;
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

TEST(CastleProgressTest, DiamondsPaidAndThePaintersHeightAreOneThing) {
    struct Case {
        float start, fill, rest;
        int cost, paid, percent;
    };
    // A climb of 60 units is 300 diamonds (a scene's millimetres do not add one); a rest between two
    // diamonds' heights counts the nearer one; outside the climb (or not a number) it is held to it.
    for (const Case& c : {Case{0, 60, 0, 300, 0, 0}, Case{0, 60, 24, 300, 120, 40}, Case{135.532f, 265.532f, 265.53f, 650, 650, 100},
                          Case{10, 11, 10.39f, 5, 2, 40}, Case{0, 60, 59.9f, 300, 300, 100}, Case{0, 60, 59.7f, 300, 299, 99},
                          Case{0, 60, -3, 300, 0, 0}, Case{0, 60, 1e9f, 300, 300, 100}, Case{0, 60, NAN, 300, 0, 0},
                          Case{5, 5, 5, 0, 0, 100}, Case{5, 2, 5, 0, 0, 100}}) {
        int cost = CastleProgress::Cost(c.start, c.fill);
        int paid = CastleProgress::Paid(c.start, c.fill, c.rest);
        EXPECT_EQ(cost, c.cost) << c.start << " " << c.fill;
        EXPECT_EQ(paid, c.paid) << c.rest;
        EXPECT_EQ(CastleProgress::Percent(paid, cost), c.percent) << c.rest;
        // The height a payment rests at reads back as the same payment.
        EXPECT_EQ(CastleProgress::Paid(c.start, c.fill, CastleProgress::RestHeight(c.start, c.fill, paid)), paid);
    }
}

TEST_F(CastleFillTest, ThePanelStaysDueUntilTheFillEndsOrThePlayerLeavesIt) {
    // After a win the panel opens at every home start until a fill has ended, LATER was pressed, or PLAY
    // was pressed with no fill running; a fill cut short by leaving the scene keeps it due.
    enum class Leave { Later, Play, FillEnds, SceneChangeMidFill };
    for (Leave leave : {Leave::Later, Leave::Play, Leave::FillEnds, Leave::SceneChangeMidFill}) {
        SetUp();
        prefs().SetInt("FillBase", 1);
        prefs().SetInt("TotalDiamond", leave == Leave::FillEnds ? 4 : 600);
        BuildHome();
        Frame();
        ASSERT_TRUE(ui->fillBase->activeSelf());
        EXPECT_EQ(ui->diamondsForFill->text, leave == Leave::FillEnds ? "4" : "600");
        EXPECT_TRUE(ui->castleTweens->gameObject().GetComponent<ff::TweenComponent>()->isPlaying());
        EXPECT_EQ(prefs().GetInt("FillBase", -1), 1);
        switch (leave) {
            case Leave::Later: ui->CloseFillPanel(); break;
            case Leave::Play: ui->PlayGame(); break;
            case Leave::FillEnds: ui->FillCastle(); Frames(80); break;
            case Leave::SceneChangeMidFill: ui->FillCastle(); Frames(5); break;
        }
        EXPECT_EQ(prefs().GetInt("FillBase", -1), leave == Leave::SceneChangeMidFill ? 1 : 0) << static_cast<int>(leave);
        if (leave == Leave::Later || leave == Leave::FillEnds) {
            EXPECT_FALSE(ui->fillBase->activeSelf());
        }
        TearDown();
    }
}

TEST_F(CastleFillTest, TheLastStepSpendsOnlyWhatIsLeftAndThePanelClosesAfterIt) {
    prefs().SetInt("TotalDiamond", 4);
    prefs().SetInt("FillBase", 1);
    BuildHome();
    Frames(40);  // the painters have settled where the store put them
    ui->FillCastle();
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 1);
    EXPECT_EQ(ui->diamondsForFill->text, "1");
    EXPECT_EQ(ui->buildLabel->text, "SKIP");
    Frame();
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 0);
    EXPECT_EQ(ui->diamondsForFill->text, "0");
    // One more frame finds the diamonds gone; the panel closes 0.7 + 0.4 s later.
    Frames(1 + 42 + 23);
    EXPECT_TRUE(ui->fillBase->activeSelf());
    Frames(2);
    EXPECT_FALSE(ui->fillBase->activeSelf());
    EXPECT_FALSE(ui->filling());
    // Four diamonds' worth of climb: that is where the painter comes to rest and what is stored.
    EXPECT_FLOAT_EQ(prefs().GetFloat("MoveValueKeep0Part0Painter", -1), 4 * CastleProgress::HeightPerDiamond);
    Frames(60);
    EXPECT_NEAR(Painter(0, 0)->transform().position().y, 0.8f, 1e-3f);
    // Nothing left to spend: BUILD is greyed and takes no tap.
    EXPECT_EQ(ui->buildLabel->text, "BUILD");
    EXPECT_FALSE(ui->buildButton->interactable);
    EXPECT_EQ(ui->buildButton->gameObject().GetComponent<ff::Image>()->color, ui->buildOffColor);
}

TEST_F(CastleFillTest, APartCostsExactlyItsPriceThenCelebratesAndThePanelShowsWhatIsLeft) {
    fillHeight = 1.0f;  // five diamonds a part
    prefs().SetInt("TotalDiamond", 1000);
    BuildHome();
    Frame();
    EXPECT_EQ(ui->fillPartText->text, "PART 1 / 5 - 0 %");
    EXPECT_EQ(ui->fillNeedText->text, "5 MORE TO FINISH IT");
    EXPECT_TRUE(ui->buildButton->interactable);
    int played = ff::HapticsRecord() ? ff::HapticsRecord()->Count(ff::HapticPattern::Success) : 0;
    ui->FillCastle();
    EXPECT_EQ(ui->fillPartText->text, "PART 1 / 5 - 60 %");
    EXPECT_EQ(ui->fillNeedText->text, "2 MORE TO FINISH IT");
    EXPECT_FLOAT_EQ(ui->fillProgressBar->fillAmount, 0.6f);
    EXPECT_EQ(prefs().GetInt("Keep0", 0), 0);
    Frame();
    // The second step spends the two the part still needs, not three.
    EXPECT_EQ(prefs().GetInt("Keep0", 0), 1);
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 995);
    ff::GameObject* overlay = ui->castles[0]->blackTextures[0].Get();
    EXPECT_EQ(overlay->GetComponent<ff::MeshRenderer>()->material, "Built0");
    EXPECT_EQ(prefs().GetInt("Keep0Part0Overlay", 0), 1);
    EXPECT_EQ(prefs().GetInt("Keep0Part0OverlayTop", 0), 1);
    EXPECT_EQ(ui->castles[0]->currentPart, 1);
    EXPECT_EQ(ui->fillPartText->text, "PART 1 BUILT!");
    if (ff::HapticsRecord()) {
        EXPECT_EQ(ff::HapticsRecord()->Count(ff::HapticPattern::Success), played + 1);
    }
    Frame();
    EXPECT_FALSE(ui->castles[0]->builtBursts[0]->GetComponent<ff::ParticleBurst>()->pieces().empty());
    // The next part waits a second, then fills.
    Frames(58);
    EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 995);
    Frames(3);
    EXPECT_LT(prefs().GetInt("TotalDiamond", -1), 995);
    EXPECT_GT(Painter(0, 1)->transform().localPosition().y, 0.0f);
}

TEST_F(CastleFillTest, ThePartsLookRisesWithItsPainterAndOnlyThePartBeingBuiltShowsAPainter) {
    fillHeight = 10.0f;
    prefs().SetInt("TotalDiamond", 30);
    BuildHome();
    Frame();
    auto cut = [&](int k) { return ui->castles[0]->blackTextures[static_cast<size_t>(k)]->GetComponent<ff::MeshRenderer>()->clipBelow; };
    EXPECT_EQ(cut(0), std::numeric_limits<float>::lowest());  // nothing paid: dark all over
    ui->FillCastle();
    Frames(60);
    EXPECT_NEAR(Painter(0, 0)->transform().localPosition().y, 30 * CastleProgress::HeightPerDiamond, 1e-3f);
    Frame();
    EXPECT_FLOAT_EQ(cut(0), Painter(0, 0)->transform().position().y);
    EXPECT_FLOAT_EQ(ui->castles[0]->blackTextures[0]->transform().children().front()->gameObject().GetComponent<ff::MeshRenderer>()->clipBelow, cut(0));
    EXPECT_EQ(cut(1), std::numeric_limits<float>::lowest());
    EXPECT_TRUE(Painter(0, 0)->GetComponent<ff::MeshRenderer>()->enabled());
    EXPECT_FALSE(Painter(0, 1)->GetComponent<ff::MeshRenderer>()->enabled());
}

TEST_F(CastleFillTest, EveryLandingOfTheSaveHoldsTheDiamondsAndTheProgressTheyPaidFor) {
    // A kill can leave the file as any landing left it: at each one, the diamonds held plus those built
    // into the castle are what the fill started with. A tap skips the rest of the fill in one landing.
    fillHeight = 2.0f;  // ten diamonds a part
    prefs().SetInt("TotalDiamond", 47);
    prefs().SetInt("FillBase", 1);
    BuildHome();
    Frame();
    int broken = 0;
    store->onLand = [&] {
        if (store->file.count("TotalDiamond") && store->File("TotalDiamond") + Invested(0) != 47) ++broken;
    };
    int before = store->landings;
    ui->FillCastle();
    Frames(4);
    // One landing a step; the fourth finished part 0, and its overlays and count landed with it.
    EXPECT_EQ(store->landings - before, 4);
    EXPECT_EQ(store->File("Keep0"), 1);
    EXPECT_EQ(store->File("Keep0Part0Overlay"), 1);
    Tap();  // during the pause after a built part
    EXPECT_EQ(store->landings - before, 5);
    EXPECT_EQ(store->File("TotalDiamond", -1), 0);
    EXPECT_EQ(Invested(0), 47);
    EXPECT_EQ(store->File("Keep0"), 4);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(store->File("FillBase", -1), 0);  // the fill's end landed with its last step
}

TEST_F(CastleFillTest, ATapSkipsTheFillToTheEndItWouldHaveReached) {
    // The same fill played out and skipped after a few steps: the same diamonds spent, parts built,
    // overlays painted and painter heights stored; the skipped one is over at once.
    std::map<std::string, double> played;
    for (bool skip : {false, true}) {
        SetUp();
        fillHeight = 3.0f;  // fifteen a part
        prefs().SetInt("TotalDiamond", 52);
        prefs().SetInt("FillBase", 1);
        BuildHome();
        Frame();
        ui->FillCastle();
        int frames = 0;
        if (skip) {
            Frames(3);
            ui->FillCastle();  // the BUILD button, SKIP by now, is a tap as well
            Frame();
            EXPECT_EQ(prefs().GetInt("TotalDiamond", -1), 0);
        }
        while (ui->filling() && frames < 2000) {
            Frame();
            ++frames;
        }
        if (skip) {
            EXPECT_LT(frames, 70);
            EXPECT_EQ(store->file, played);
        } else {
            played = store->file;
            EXPECT_EQ(played["Keep0"], 3);
        }
        TearDown();
    }
}

TEST_F(CastleFillTest, AReloadReadsThePartsProgressFromTheStore) {
    fillHeight = 1.0f;
    prefs().SetInt("Keep0", 1);
    prefs().SetFloat("MoveValueKeep0Part1Painter", 0.4f);
    BuildHome();
    Frame();
    EXPECT_EQ(ui->fillPartText->text, "PART 2 / 5 - 40 %");
    EXPECT_EQ(ui->fillNeedText->text, "3 MORE TO FINISH IT");
    EXPECT_FALSE(ui->buildButton->interactable);  // no diamonds
    prefs().SetInt("TotalDiamond", 3);
    ui->totalDiamonds = 3;
    ui->FillCastle();
    EXPECT_EQ(prefs().GetInt("Keep0", 0), 2);  // the three it still needed
}

TEST_F(CastleFillTest, TheFifthPartCompletesTheCastleAndTheRoadMovesOn) {
    prefs().SetInt("Keep0", 4);
    prefs().SetInt("TotalDiamond", 3000);
    prefs().SetInt("LevelCount", 3);
    BuildHome();
    Frame();
    EXPECT_EQ(ui->castles[0]->currentPart, 4);
    store->writes.clear();
    ui->FillCastle();
    ASSERT_GT([&] {
        for (int i = 1; i <= 600; ++i) {
            Frame();
            if (prefs().GetInt("CurrentCastle", 0) == 1) return i;
        }
        return -1;
    }(), 0);
    std::vector<std::string> road;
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
    EXPECT_EQ(prefs().GetInt("TotalDiamond", 0), before - 3);
    EXPECT_EQ(ui->castles[1]->currentPart, 0);
    Frames(3);
    EXPECT_GT(Painter(1, 0)->transform().localPosition().y, 0.0f);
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
