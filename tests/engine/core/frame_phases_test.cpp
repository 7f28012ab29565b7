// The frame runs its phases in their named order, whatever order systems were installed in, and each
// system once per phase (once per fixed step in Contacts).
#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"

namespace ff {
namespace {

std::vector<std::string> g_calls;

class Recorder final : public EngineSystem {
public:
    explicit Recorder(std::string name) : _name(std::move(name)) {}
    void Step(float) override { g_calls.push_back(_name); }

private:
    std::string _name;
};

// One order book for every test of the program: systems stay installed across Engine::Shutdown.
Recorder g_camera("camera"), g_tweens("tweens"), g_paths("path_agents"), g_contacts("contacts"),
    g_second("tweens2");

class FramePhaseTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        Engine& e = Engine::Get();
        // Installed out of order on purpose.
        e.Install(FramePhase::Camera, g_camera);
        e.Install(FramePhase::Tweens, g_tweens);
        e.Install(FramePhase::PathAgents, g_paths);
        e.Install(FramePhase::Contacts, g_contacts);
        e.Install(FramePhase::Tweens, g_second);
        g_calls.clear();
    }
};

TEST_F(FramePhaseTest, PhasesRunInTheirOrderAndSystemsOfAPhaseInInstallOrder) {
    Time::S().fixedDeltaTime = 1.0f / 60.0f;
    Frames(1, 1.0 / 60.0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"contacts", "path_agents", "tweens", "tweens2", "camera"}));
    g_calls.clear();
    // Two fixed steps' worth of time: contacts twice, everything else once.
    Frames(1, 2.0 / 60.0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"contacts", "contacts", "path_agents", "tweens", "tweens2",
                                                 "camera"}));
}

TEST_F(FramePhaseTest, InstallingAgainOrIntoAPhaseOutsideTheTickIsRefused) {
    Engine& e = Engine::Get();
    EXPECT_FALSE(e.Install(FramePhase::Animators, g_tweens));  // already in Tweens
    Recorder drawer("draw");
    LogCapture log;
    EXPECT_FALSE(e.Install(FramePhase::Draw, drawer));
    EXPECT_FALSE(e.Install(FramePhase::Input, drawer));
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_FALSE(e.IsInstalled(drawer));
    Frames(1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "tweens"), 1);
}

TEST_F(FramePhaseTest, PhaseTimingCountsFramesAndNamesEveryPhase) {
    Engine& e = Engine::Get();
    e.SetPhaseTiming(true);
    Frames(3);
    EXPECT_EQ(e.phaseTimes().frames, 3u);
    double total = 0.0;
    for (double s : e.phaseTimes().seconds) total += s;
    EXPECT_GT(total, 0.0);
    e.SetPhaseTiming(false);
    EXPECT_EQ(e.phaseTimes().frames, 0u);
    EXPECT_STREQ(FramePhaseName(FramePhase::PathAgents), "path_agents");
    EXPECT_STREQ(FramePhaseName(FramePhase::Draw), "draw");
}

}  // namespace
}  // namespace ff
