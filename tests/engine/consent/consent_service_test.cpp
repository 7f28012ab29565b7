/*
 * Runs the local consent service, its settings reader and the main-loop callbacks that deliver
 * results, all on the engine's simulated frames. A request returns at once and its callback runs
 * on a later frame, so the tests make a call, step Frames past the delay and only then look at the
 * result. Services get their behaviour from a LocalConsentSettings filled in by the test, and
 * those given a status file read their starting status back from it. Each test has a temporary
 * folder of its own for such files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../core/TestSupport.h"
#include "engine/consent/ConsentFormScreen.h"
#include "engine/consent/LocalConsentService.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoopCallbacks.h"
#include "engine/servicesettings/ServiceSettings.h"
#include "tests/support/ScopedEnv.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

class LocalConsentTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test's name keep test programs running side by side out of each
        // other's files.
        folder =
            fs::temp_directory_path() / ("fortfall-consent-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, since an old status
        // file would be read as a real one.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(folder);
    }
    std::string File(const char* name) const { return (folder / name).string(); }
    // Searches the fixture's current scene and gives null while no form is on screen, which the
    // tests use to tell that it has closed.
    ConsentFormScreen* Form() const { return scene->FindObjectOfType<ConsentFormScreen>(); }

    fs::path folder;
};

TEST_F(LocalConsentTest, CallbacksRunOnALaterFrameAfterTheirDelayAndNotForAnOwnerThatWent) {
    std::string seen;
    auto owner = std::make_shared<int>(0);
    MainLoopCallbacks::Post(0.0, [&] { seen += "a"; });
    MainLoopCallbacks::Post(0.5, [&] { seen += "b"; });
    MainLoopCallbacks::Post(owner, 0.0, [&] { seen += "c"; });
    // The only owner pointer is a temporary that dies at the end of this statement, so the
    // callback's owner is gone before the first frame and "gone" must never show up. The owner
    // above lives to the end of the test, so its "c" arrives.
    MainLoopCallbacks::Post(std::make_shared<int>(1), 0.0, [&] { seen += "gone"; });
    EXPECT_EQ(seen, "");  // never inside the call
    Frames(1);
    EXPECT_EQ(seen, "ac");
    // 29 frames so far make 0.483 s, just short of the half second "b" waits for. Two more take it
    // past.
    Frames(28);
    EXPECT_EQ(seen, "ac");
    Frames(2);
    EXPECT_EQ(seen, "acb");
    // What was waiting when the engine shut down belonged to the run that ended.
    MainLoopCallbacks::Post(0.0, [&] { seen += "stale"; });
    // The shutdown must drop the waiting "stale". A new active scene is then set so that frames
    // can run again, and only "d", posted after the shutdown, is added.
    Engine::Get().Shutdown();
    scene = &Engine::Get().SetActiveScene(std::make_unique<Scene>("Again", 1));
    MainLoopCallbacks::Post(0.0, [&] { seen += "d"; });
    Frames(2);
    EXPECT_EQ(seen, "acbd");
}

TEST_F(LocalConsentTest, SettingsComeFromTheFileAndTheEnvironmentWinsBadValuesKeepTheDefault) {
    std::ofstream(File("services.cfg"))
        << "# local services\nconsent.update = fail\nconsent.seconds = 2 # slow\n"
           "ads.a.fill = lots\nconsnet.form = none\nnot a setting\n";
    ServiceSettings s;
    LogCapture log;
    EXPECT_TRUE(s.ReadFile(File("services.cfg")));
    EXPECT_TRUE(log.Contains("unknown key \"consnet.form\""));
    EXPECT_TRUE(log.Contains("line 6"));
    {
        // The variable exists only inside this block. Within it 0.25 beats the file's 2, while
        // consent.update, which has no variable set here, still comes from the file. After the
        // block the file's value counts again.
        fortfall::test::ScopedEnv seconds("FORTFALL_CONSENT_SECONDS", "0.25");
        EXPECT_EQ(s.Choice("consent.update", "ok", {"ok", "fail"}), "fail");
        EXPECT_DOUBLE_EQ(s.Number("consent.seconds", 1, 0, 30), 0.25);
    }
    EXPECT_DOUBLE_EQ(s.Number("consent.seconds", 1, 0, 30), 2.0);
    log.Clear();
    // The unusable value is reported when it is asked for, and the caller's default of 1 is
    // returned.
    EXPECT_DOUBLE_EQ(s.Number("ads.a.fill", 1, 0, 1), 1.0);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("ads.a.fill = \"lots\" is not a number from 0 to 1"));
    EXPECT_TRUE(s.Bool("missing.key", true));
    EXPECT_TRUE(ServiceSettings().ReadFile(File("absent.cfg")));  // no file is no error
    EXPECT_EQ(ServiceSettings::EnvironmentName("ads.a.fill"), "FORTFALL_ADS_A_FILL");
}

TEST_F(LocalConsentTest, AnUpdateSetsTheStatusTheSettingsDescribe) {
    using U = LocalConsentSettings::Update;
    struct Case {
        bool required;
        U update;
        ConsentStatus start;
        ConsentStatus after;
        bool error;
    };
    // A failed update reports an error and leaves the status as it was. An update that finds
    // consent obtained moves Required on to Obtained. In the last case consent is not required,
    // yet a status already Obtained is kept and not lowered to NotRequired.
    for (const Case& c :
         {Case{true, U::Succeeds, ConsentStatus::Undetermined, ConsentStatus::Required, false},
          Case{false, U::Succeeds, ConsentStatus::Undetermined, ConsentStatus::NotRequired, false},
          Case{true, U::Fails, ConsentStatus::Required, ConsentStatus::Required, true},
          Case{true, U::Obtained, ConsentStatus::Required, ConsentStatus::Obtained, false},
          Case{false, U::Succeeds, ConsentStatus::Obtained, ConsentStatus::Obtained, false}}) {
        LocalConsentSettings settings;
        settings.required = c.required;
        settings.update = c.update;
        settings.startStatus = c.start;
        LocalConsentService service(settings);
        int calls = 0;
        ConsentError error;
        service.RequestConsentInfoUpdate({}, [&](ConsentError e) {
            ++calls;
            error = e;
        });
        // Even an update that is bound to fail must not call back from inside the request.
        EXPECT_EQ(calls, 0);
        Frames(30);  // 0.4 s at 60 fps is frame 24
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error.has_value(), c.error);
        EXPECT_EQ(service.Status(), c.after) << static_cast<int>(c.start);
    }
}

TEST_F(LocalConsentTest, TheFormRecordsTheChoiceIsShownOnceAndTheStatusOutlivesTheService) {
    using Choice = ConsentChoice;
    struct Case {
        Choice choice;
        ConsentStatus status;
        bool personalised;
    };
    // Refusing counts as an answer, so it gives Obtained just as consenting does, and only the
    // personalised flag tells the two apart. Later answers nothing and leaves the status Required.
    for (const Case& c : {Case{Choice::Consent, ConsentStatus::Obtained, true},
                          Case{Choice::Refuse, ConsentStatus::Obtained, false},
                          Case{Choice::Later, ConsentStatus::Required, false}}) {
        // The cases share the test's folder, so without this a service would start from the status
        // the case before it had saved.
        fs::remove(File("consent.txt"));
        LocalConsentSettings settings;
        settings.statusFile = File("consent.txt");
        settings.startStatus = ConsentStatus::Required;
        auto service = std::make_unique<LocalConsentService>(settings);
        ConsentFormId form;
        service->LoadConsentForm([&](ConsentFormId f, ConsentError e) {
            EXPECT_FALSE(e);
            form = f;
        });
        Frames(30);
        ASSERT_TRUE(form);
        int dismissed = 0;
        service->ShowConsentForm(form, [&](ConsentError e) {
            EXPECT_FALSE(e);
            ++dismissed;
        });
        // The screen is looked up only after frames have run, and the ASSERT guards the pointer
        // used for the choice below.
        Frames(2);
        ASSERT_NE(Form(), nullptr);
        if (c.choice == Choice::Consent) Form()->Consent();
        if (c.choice == Choice::Refuse) Form()->Refuse();
        if (c.choice == Choice::Later) Form()->Later();
        // The choice itself must not call back. The dismissal arrives within the next two frames,
        // and by then the screen has left the scene.
        EXPECT_EQ(dismissed, 0);
        Frames(2);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(Form(), nullptr);
        EXPECT_EQ(service->Status(), c.status);
        EXPECT_EQ(service->PersonalisedAdsAllowed(), c.personalised);
        // A form is used up once shown.
        ConsentError again;
        service->ShowConsentForm(form, [&](ConsentError e) { again = e; });
        Frames(2);
        EXPECT_TRUE(again);
        // The status lives in its own file; a new service (the next launch) reads it back.
        LocalConsentSettings next;
        next.statusFile = File("consent.txt");
        // The first service still exists here, so the status must have been saved when the choice
        // was made, not when the service is destroyed.
        LocalConsentService relaunched(next);
        EXPECT_EQ(relaunched.Status(), c.status);
        EXPECT_EQ(relaunched.PersonalisedAdsAllowed(), c.personalised);
    }
}

TEST_F(LocalConsentTest, FormSettingsAndADamagedStatusFile) {
    using F = LocalConsentSettings::Form;
    // Both settings make loading end in an error, but only None says beforehand that there is no
    // form. With FailsToLoad the caller learns it from the load's callback.
    for (F f : {F::None, F::FailsToLoad}) {
        LocalConsentSettings settings;
        settings.form = f;
        LocalConsentService service(settings);
        EXPECT_EQ(service.IsConsentFormAvailable(), f != F::None);
        ConsentError error;
        service.LoadConsentForm([&](ConsentFormId, ConsentError e) { error = e; });
        Frames(30);
        EXPECT_TRUE(error);
    }
    // Here the load works and hands out a form id, and the error comes from showing it, without a
    // screen being left in the scene.
    LocalConsentSettings showFails;
    showFails.showFails = true;
    LocalConsentService failing(showFails);
    ConsentFormId form;
    failing.LoadConsentForm([&](ConsentFormId id, ConsentError) { form = id; });
    Frames(30);
    ConsentError shown;
    failing.ShowConsentForm(form, [&](ConsentError e) { shown = e; });
    Frames(2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Form(), nullptr);

    // A damaged file must not stop the service from starting: it falls back to Undetermined, as if
    // nobody had been asked, and logs a single error for the whole file.
    std::ofstream(File("consent.txt")) << "status 7\npersonalised banana\n";
    LogCapture log;
    LocalConsentSettings damaged;
    damaged.statusFile = File("consent.txt");
    LocalConsentService service(damaged);
    EXPECT_EQ(service.Status(), ConsentStatus::Undetermined);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("is damaged"));
}

}  // namespace
}  // namespace ff
