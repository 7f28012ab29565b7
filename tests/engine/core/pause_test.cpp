// The pause (Engine::HoldPause): while it is held no game time passes in the active scene, what is kept
// across scene loads runs on, and when it ends the game goes on exactly where it stood.
#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace ff {
namespace {

// Shared by all the marks below; a test clears it just before the frames it wants to count.
std::vector<std::string> g_phases;

// Leaves its name once per Step, so counting a name in g_phases tells how often that phase ran.
class PhaseMark final : public EngineSystem {
public:
    explicit PhaseMark(std::string name) : _name(std::move(name)) {}
    void Step(float) override { g_phases.push_back(_name); }

private:
    std::string _name;
};

// These are globals because systems stay installed across Engine::Shutdown and so must outlive
// each test's fixture.
PhaseMark g_contacts("contacts"), g_updates("updates"), g_paths("path_agents"), g_animators("animators"),
    g_tweens("tweens"), g_callbacks("callbacks"), g_destroys("destroys"), g_audio("audio"),
    g_camera("camera");

class Clockwork : public Component {
    FF_COMPONENT(Clockwork)
public:
    int updates = 0;
    int starts = 0;
    int pings = 0;
    std::vector<double> resumedAt;  // game time at each resume
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void Ping() { ++pings; }
    // Invoke is given a method's name as text, and this table ties "Ping" to the member function.
    static void Methods(MethodTable<Clockwork>& m) { m("Ping", &Clockwork::Ping); }
    Routine Waits() {
        // The test's pause falls within this first wait; the two waits after it begin only once
        // the pause is over.
        co_await WaitSeconds(0.5f);
        resumedAt.push_back(Time::time());
        co_await WaitSecondsRealtime(0.5f);
        resumedAt.push_back(Time::time());
        co_await NextFrame();
        resumedAt.push_back(Time::time());
    }
};

class PauseTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        Engine& e = Engine::Get();
        // Only the first entry spells out std::pair: it fixes the element type, and the braced
        // entries after it convert to that.
        for (auto [phase, mark] : {std::pair{FramePhase::Contacts, &g_contacts},
                                   {FramePhase::Updates, &g_updates},
                                   {FramePhase::PathAgents, &g_paths},
                                   {FramePhase::Animators, &g_animators},
                                   {FramePhase::Tweens, &g_tweens},
                                   {FramePhase::Callbacks, &g_callbacks},
                                   {FramePhase::Destroys, &g_destroys},
                                   {FramePhase::Audio, &g_audio},
                                   {FramePhase::Camera, &g_camera}}) {
            // From the second test on the marks are already installed and Install refuses them, so
            // its result is ignored.
            e.Install(phase, *mark);
        }
        Time::S().fixedDeltaTime = 1.0f / 60.0f;
        holder = scene->CreateGameObject("Advert");
        // Being kept across scene loads puts the holder outside the active scene, so its
        // components run on during the pause that it holds.
        Engine::Get().DontDestroyOnLoad(*holder);
    }
    GameObject* holder = nullptr;
};

// Starts a routine, an Invoke and a delayed Destroy, holds the pause while all three are still
// waiting, then checks that each finishes with only the time it had left.
TEST_F(PauseTest, NothingOfTheSceneMovesWhileHeldAndItGoesOnWhereItStood) {
    auto* game = scene->CreateGameObject("Game")->AddComponent<Clockwork>();
    auto* above = holder->AddComponent<Clockwork>();
    Frames(1);
    game->StartRoutine(game->Waits());
    game->Invoke("Ping", 0.25f);
    GameObject* doomed = scene->CreateGameObject("Doomed");
    Destroy(doomed, 0.25f);
    // The Ref turns false once the object is destroyed, so the test can ask about it without
    // touching a dead pointer.
    Ref<GameObject> doomedRef(doomed);
    Frames(6);  // 0.1 s in
    const double before = Time::time();
    const double unscaledBefore = Time::unscaledTime();

    Engine::Get().HoldPause(*holder);
    EXPECT_TRUE(Engine::Get().paused());
    const int updatesBefore = game->updates;
    const int aboveBefore = above->updates;
    auto* late = scene->CreateGameObject("Late")->AddComponent<Clockwork>();  // would start now
    g_phases.clear();
    Frames(600);  // ten seconds under the advert
    // Compared exactly, since game time must not advance at all; the unscaled clock adds up 600
    // frame times and needs a tolerance.
    EXPECT_EQ(Time::time(), before);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledTime() - unscaledBefore, 10.0, 1e-6);
    // Playing time stays at the value the unscaled clock had when the hold began.
    EXPECT_NEAR(Time::playingTime(), unscaledBefore, 1e-6);
    EXPECT_EQ(game->updates, updatesBefore);
    EXPECT_EQ(late->starts, 0);
    EXPECT_TRUE(game->resumedAt.empty());
    EXPECT_EQ(game->pings, 0);
    EXPECT_TRUE(doomedRef);
    EXPECT_EQ(above->updates, aboveBefore + 600);  // the screens above the scene run on
    for (const char* still : {"contacts", "path_agents", "animators", "tweens", "camera"}) {
        EXPECT_EQ(std::count(g_phases.begin(), g_phases.end(), still), 0) << still;
    }
    // The updates phase runs in every held frame although game->updates stands still, so a running
    // phase does not mean that the scene's components were updated.
    for (const char* runs : {"updates", "callbacks", "destroys", "audio"}) {
        EXPECT_EQ(std::count(g_phases.begin(), g_phases.end(), runs), 600) << runs;
    }

    Engine::Get().ReleasePause(*holder);
    EXPECT_FALSE(Engine::Get().paused());
    Frames(1);
    EXPECT_EQ(late->starts, 1);
    Frames(120);
    // Every wait counted game time only: as if the ten seconds had never been.
    ASSERT_EQ(game->resumedAt.size(), 3u);
    // The wait of 0.5 s had used 0.1 s before the pause, so 0.4 s remain; the next 0.5 s end at
    // 0.9, and NextFrame adds one frame. The tolerance is far below a frame's 0.0167 s, so
    // resuming one frame off fails.
    EXPECT_NEAR(game->resumedAt[0], before + 0.4, 1e-4);
    EXPECT_NEAR(game->resumedAt[1], before + 0.9, 1e-4);
    EXPECT_NEAR(game->resumedAt[2], before + 0.9 + 1.0 / 60.0, 1e-4);
    EXPECT_EQ(game->pings, 1);
    EXPECT_FALSE(doomedRef);
}

// A hold belongs to its object: holding twice with one object needs one release, while two objects
// each keep the pause until both have let go.
TEST_F(PauseTest, AHolderThatIsGoneHoldsNoLongerAndHoldsDoNotStack) {
    Engine& e = Engine::Get();
    e.HoldPause(*holder);
    e.HoldPause(*holder);
    e.ReleasePause(*holder);
    EXPECT_FALSE(e.paused());
    auto* other = scene->CreateGameObject("Other");
    e.HoldPause(*other);
    e.HoldPause(*holder);
    e.ReleasePause(*holder);
    EXPECT_TRUE(e.paused());
    // Destroying the last holder ends the pause without a ReleasePause and before another frame
    // runs.
    DestroyImmediate(other);
    EXPECT_FALSE(e.paused());
    Frames(1);
    EXPECT_GT(Time::time(), 0.0);
    // A new run starts unpaused.
    e.HoldPause(*holder);
    // TearDown calls Shutdown once more after this, so a repeated shutdown has to work.
    e.Shutdown();
    EXPECT_FALSE(e.paused());
}

}  // namespace
}  // namespace ff
