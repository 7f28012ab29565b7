// The consent gate through the local consent service: every row of the gate's decision table, set up
// with the service's own settings, and what the player meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/consent/ConsentFormScreen.h"
#include "engine/consent/LocalConsentService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/UrlOpener.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/PlatformServices.h"
#include "game/services/GDPRConsent.h"

namespace fortfall {
namespace {

using Status = ff::ConsentStatus;
using Update = ff::LocalConsentSettings::Update;
using Form = ff::LocalConsentSettings::Form;

// Each test runs the gate in a Consent scene built in code, while any scene it goes on to comes
// from a stub loader that notes its name. The order is SetUp, stored preferences, Start, then
// Frames, since the gate wakes on the first tick.
class ConsentGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(&prefs);
        loads.clear();
        ff::Engine& engine = ff::Engine::Get();
        engine.SetSceneList({{"Home", ""}, {"Next", ""}, {"Consent", ""}});
        // Hands back an empty scene instead of reading a file. Start puts the Consent scene in by
        // hand, so loads holds just the scenes asked for later.
        engine.SetSceneLoader([this](const ff::SceneEntry& entry, int index, std::string&) {
            loads.push_back(entry.name);
            return std::make_unique<ff::Scene>(entry.name, index);
        });
        // No program has this name, so opening a link starts no browser; the tests read the logged
        // URL instead.
        ff::SetUrlOpenerProgram("fortfall-test-no-such-opener");
    }
    void TearDown() override {
        ff::Engine::Get().Shutdown();
        ff::Prefs::Install(nullptr);
        ff::InstallConsent(nullptr);
        ff::SetReachabilityOverride(std::nullopt);
        ff::SetUrlOpenerProgram("");
    }

    // The consent scene with its gate and a hidden local panel, woken on the first frame.
    void Start(ff::LocalConsentSettings settings, int reachability, const std::string& next = "Next") {
        auto service = std::make_unique<ff::LocalConsentService>(settings);
        // Taken before the move, which leaves the unique_ptr empty. This pointer does not own the
        // service and is good only until TearDown or another Start replaces it.
        consent = service.get();
        ff::InstallConsent(std::move(service));
        ff::SetReachabilityOverride(reachability);
        auto s = std::make_unique<ff::Scene>("Consent", 2);
        panel = s->CreateGameObject("LocalConsent");
        panel->SetActive(false);
        gate = s->CreateGameObject("Consent")->AddComponent<GDPRConsent>();
        gate->localConsent = panel;
        gate->SplashScreen = next;
        gate->privacyUrl = "https://www.example.com/privacy";
        gate->termsAndConditionsUrl = "https://www.example.com/terms";
        ff::Engine::Get().SetActiveScene(std::move(s));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ff::Engine::Get().Tick(1.0 / 60.0);
    }
    std::string SceneName() const { return ff::Engine::Get().activeScene()->name(); }
    // The Ref turns false once its object is destroyed, so this still answers after the Consent
    // scene has gone.
    bool PanelUp() const { return panel && panel->activeSelf(); }
    // Shares its name with the Form alias above. Inside the fixture a plain Form() calls this,
    // while Form::Available still finds the enum, because a name before :: is looked up among
    // types and namespaces only.
    ff::ConsentFormScreen* Form() const {
        return ff::Engine::Get().activeScene()->FindObjectOfType<ff::ConsentFormScreen>();
    }
    // The gate's own lines, in order.
    std::vector<std::string> GateLines() const {
        std::vector<std::string> out;
        for (const std::string& l : log.Lines()) {
            if (l == "1" || l == "loaded" || l == "A1" || l == "3") out.push_back(l);
        }
        return out;
    }

    // Installed by address, so TearDown has to uninstall it before the fixture dies.
    ff::MemoryPreferenceStore prefs;
    ff::LogCapture log;
    ff::LocalConsentService* consent = nullptr;
    GDPRConsent* gate = nullptr;
    ff::Ref<ff::GameObject> panel;
    std::vector<std::string> loads;
};

// The defaults describe the full path: consent is required, the update succeeds, the form loads
// and shows. A caller names only what departs from that.
ff::LocalConsentSettings With(std::optional<Status> start, bool required = true,
                              Update update = Update::Succeeds, Form form = Form::Available,
                              bool showFails = false) {
    ff::LocalConsentSettings s;
    s.startStatus = start;
    s.required = required;
    s.update = update;
    s.form = form;
    s.showFails = showFails;
    return s;
}

TEST_F(ConsentGateTest, EveryRowOfTheDecisionTable) {
    enum class Meets { NextScene, LocalPanel, Form };
    struct Row {
        const char* situation;
        ff::LocalConsentSettings settings;
        int reachability;
        bool acceptedBefore;
        Meets meets;
        std::vector<std::string> lines;
        int updateRequests;
    };
    // A failed update lets the player through, while a form that is missing or fails to load
    // brings up the local panel. The last two rows differ only in required: with it the loaded
    // form shows, without it the local panel does. Zero update requests means the gate decided
    // without asking the service for an update.
    const std::vector<Row> rows = {
        {"offline, never accepted", With(std::nullopt), 0, false, Meets::LocalPanel, {}, 0},
        {"offline, accepted before", With(std::nullopt), 0, true, Meets::NextScene, {}, 0},
        {"online through the carrier, status obtained",
         With(Status::Obtained),
         1,
         false,
         Meets::NextScene,
         {},
         0},
        {"online, status not required", With(Status::NotRequired), 2, false, Meets::LocalPanel, {}, 0},
        {"online, undetermined, update fails",
         With(Status::Undetermined, true, Update::Fails),
         2,
         false,
         Meets::NextScene,
         {},
         1},
        {"online, required, update fails",
         With(Status::Required, true, Update::Fails),
         2,
         false,
         Meets::NextScene,
         {},
         1},
        {"online, update leaves status obtained",
         With(Status::Required, true, Update::Obtained),
         2,
         false,
         Meets::NextScene,
         {},
         1},
        {"online, update succeeds, no form",
         With(Status::Undetermined, true, Update::Succeeds, Form::None),
         2,
         false,
         Meets::LocalPanel,
         {"1"},
         1},
        {"online, form fails to load",
         With(Status::Undetermined, true, Update::Succeeds, Form::FailsToLoad),
         2,
         false,
         Meets::LocalPanel,
         {"loaded", "A1"},
         1},
        {"online, form loaded, status required",
         With(Status::Undetermined),
         2,
         false,
         Meets::Form,
         {"loaded"},
         1},
        {"online, form loaded, any other status",
         With(Status::Undetermined, false),
         2,
         false,
         Meets::LocalPanel,
         {"loaded"},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        // googletest calls these once per test, not per row, so each row resets by hand. SetUp
        // leaves the log alone, which is why it needs its own Clear.
        TearDown();
        SetUp();
        log.Clear();
        // Written for both answers, because the store keeps the value of the row before.
        prefs.SetInt("Consent", row.acceptedBefore ? 1 : 0);
        Start(row.settings, row.reachability);
        Frames(150);
        EXPECT_EQ(SceneName(), row.meets == Meets::NextScene ? "Next" : "Consent");
        if (row.meets != Meets::NextScene) {
            EXPECT_EQ(PanelUp(), row.meets == Meets::LocalPanel);
            EXPECT_EQ(Form() != nullptr, row.meets == Meets::Form);
        }
        EXPECT_EQ(GateLines(), row.lines);
        EXPECT_EQ(consent->updateRequests(), row.updateRequests);
        // Counts the loads as well, so a gate that goes on twice fails even though the scene name
        // would look right.
        EXPECT_EQ(std::count(loads.begin(), loads.end(), "Next"), row.meets == Meets::NextScene ? 1 : 0);
    }
}

TEST_F(ConsentGateTest, TheWaitsAreWhatThePlayerSees) {
    // Obtained: the next scene at once; accepted before and offline: after 0.1 s without a panel.
    Start(With(Status::Obtained), 2);
    Frames(2);
    EXPECT_EQ(SceneName(), "Next");
    TearDown();
    SetUp();
    prefs.SetInt("Consent", 1);
    Start(With(std::nullopt), 0);
    // 6 frames at 60 a second are the 0.1 s wait, with the old scene still there; by frame 9 it
    // must have changed. The two checks hold the wait from both sides.
    Frames(6);
    EXPECT_EQ(SceneName(), "Consent");
    EXPECT_FALSE(PanelUp());
    Frames(3);
    EXPECT_EQ(SceneName(), "Next");
}

TEST_F(ConsentGateTest, TheLocalPanelWaitsForAcceptAndItsLinksLeaveItUp) {
    Start(With(std::nullopt), 0);
    Frames(300);
    ASSERT_TRUE(PanelUp());
    gate->PrivacyPolicy();
    gate->TermsAndConditions();
    EXPECT_TRUE(log.Contains("Open URL: https://www.example.com/privacy"));
    EXPECT_TRUE(log.Contains("Open URL: https://www.example.com/terms"));
    Frames(10);
    EXPECT_TRUE(PanelUp());
    EXPECT_EQ(SceneName(), "Consent");
    // Both calls come before the next tick, so the second reaches the gate while its scene is
    // still active.
    gate->Accept();
    gate->Accept();  // a double tap goes on once
    Frames(3);
    EXPECT_EQ(SceneName(), "Next");
    EXPECT_EQ(prefs.GetInt("Consent", 0), 1);
    EXPECT_EQ(std::count(loads.begin(), loads.end(), "Next"), 1);
    EXPECT_TRUE(GDPRConsent::ConsentGiven());
}

TEST_F(ConsentGateTest, TheServicesFormDecidesAndADismissalWithoutConsentAsksAgain) {
    struct Case {
        const char* what;
        ff::ConsentChoice choice;
        bool showFails;
        bool goesOn;
        bool consentGiven;
    };
    // Going on and having consent are separate results: a refusal and a failed form both go on
    // with consent not given. Only Later without an error keeps the player here.
    for (const Case& c : {Case{"consent", ff::ConsentChoice::Consent, false, true, true},
                          Case{"refusal", ff::ConsentChoice::Refuse, false, true, false},
                          Case{"dismissal with an error", ff::ConsentChoice::Later, true, true, false},
                          Case{"decide later", ff::ConsentChoice::Later, false, false, false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        log.Clear();
        Start(With(Status::Undetermined, true, Update::Succeeds, Form::Available, c.showFails), 2);
        Frames(60);
        // With showFails there is no form to press, so that case's choice goes unused.
        if (!c.showFails) {
            ASSERT_NE(Form(), nullptr);
            if (c.choice == ff::ConsentChoice::Consent) Form()->Consent();
            if (c.choice == ff::ConsentChoice::Refuse) Form()->Refuse();
            if (c.choice == ff::ConsentChoice::Later) Form()->Later();
        }
        Frames(10);
        EXPECT_EQ(SceneName(), c.goesOn ? "Next" : "Consent");
        EXPECT_EQ(GDPRConsent::ConsentGiven(), c.consentGiven);
        if (c.goesOn) continue;
        // Still required: the local panel comes up and the form is loaded and shown again.
        EXPECT_TRUE(PanelUp());
        EXPECT_EQ(GateLines(), (std::vector<std::string>{"loaded", "3"}));
        // The reload takes time: 10 frames after the dismissal the second "loaded" is not there
        // yet, and by frame 34 it is, with the form up again.
        Frames(24);
        EXPECT_NE(Form(), nullptr);
        EXPECT_EQ(GateLines(), (std::vector<std::string>{"loaded", "3", "loaded"}));
    }
}

TEST_F(ConsentGateTest, ALateCallbackAfterTheGateWentOnReachesNothing) {
    Start(With(Status::Undetermined), 2);
    Frames(60);
    ASSERT_NE(Form(), nullptr);
    Form()->Later();
    Frames(8);  // the local panel is up and the form is loading again
    ASSERT_TRUE(PanelUp());
    // Accept has to come while the reload is still running. The 60 frames after it go well past
    // the 34 by which the test above sees a reload finish, so a callback that still reached the
    // gate would add a second "loaded".
    gate->Accept();
    Frames(60);
    EXPECT_EQ(SceneName(), "Next");
    EXPECT_EQ(GateLines(), (std::vector<std::string>{"loaded", "3"}));  // the reload reached nobody
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(std::count(loads.begin(), loads.end(), "Next"), 1);
}

TEST_F(ConsentGateTest, ANextSceneThatDoesNotExistFallsBackToHome) {
    // SetUp lists only Home, Next and Consent, so this name cannot be found. The gate must report
    // that once and still leave the Consent scene.
    Start(With(Status::Obtained), 2, "SplashScreen");
    Frames(3);
    EXPECT_EQ(SceneName(), "Home");
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("no scene is named \"SplashScreen\""));
}

}  // namespace
}  // namespace fortfall
