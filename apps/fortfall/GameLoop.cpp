#include "GameLoop.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "AssetDir.h"
#include "Autoplay.h"
#include "LayoutReport.h"
#include "OutputFiles.h"
#include "Report.h"
#include "engine/adverts/AdScreens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/core/StepClock.h"
#include "engine/data/SceneLoader.h"
#include "engine/haptics/HapticsGlobal.h"
#include "engine/input/GlobalInput.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/input/StepInput.h"
#include "engine/nav/NavAgent.h"
#include "engine/platform/Runtime.h"
#include "engine/prefs/OpenPreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Canvas.h"
#include "engine/render/Camera.h"
#include "game/GameComponents.h"
#include "game/economy/SaveKeys.h"
#include "game/flow/GameState.h"
#include "game/flow/BattleChecks.h"
#include "game/flow/RunStats.h"
#include "game/flow/StageManager.h"
#include "game/cannon/PlayerController.h"
#include "game/presentation/AudioManager.h"
#include "game/presentation/SoundChecks.h"
#include "game/services/GDPRConsent.h"
#include "game/services/AdvertStats.h"
#include "game/ui/UiManager.h"

namespace fortfall::app {
namespace {

// Taken while the program is being set up, before main(): the closest the process gets to its own start.
const auto g_processStart = std::chrono::steady_clock::now();

// Set by SIGINT / SIGTERM: the loop ends at the end of the frame and the run quits as a player's does.
volatile std::sig_atomic_t g_stopRequested = 0;

bool PanelShown(const ff::Ref<ff::GameObject>& panel) { return panel && panel->activeInHierarchy(); }

// The manifest's names of the consent scene and of the development aids' test menu.
constexpr const char* kConsentSceneName = "Consent";
constexpr const char* kTestMenuSceneName = "TestMenu";

// The scene a normal start opens: the consent scene when the manifest has one, else the home scene.
int FirstScene(const Options& o) {
    if (o.sceneGiven) return o.scene;
    int consent = ff::Engine::Get().BuildIndexOf(kConsentSceneName);
    return consent >= 0 ? consent : kHomeScene;
}

// The save folder: where the preference file lives, so one --prefs keeps a whole save together.
std::string SaveFolder(const Options& o) {
    std::string path = o.prefsPath.empty() ? ff::DefaultPreferencePath() : o.prefsPath;
    if (path.empty()) return {};
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Wall time the path agents' crowd has spent in its update over the run. Each scene gets a world of its
// own, so the worlds' times are added up as one replaces another; a frame that changes scene loses its
// crowd update. The navigation system makes a world when asked for one, so it is only asked once a scene
// has path-agent parts of its own.
class CrowdClock {
public:
    void AfterFrame(ff::Scene* scene, bool sceneChanged) {
        if (!_navInUse && sceneChanged && scene) {
            _navInUse = AnyEnabled<ff::NavSurface>(*scene) || AnyEnabled<ff::NavAgent>(*scene) ||
                        AnyEnabled<ff::NavObstacle>(*scene);
        }
        if (!_navInUse) return;
        const ff::NavWorld& world = ff::NavSystem::Get().world();
        const double seconds = world.crowdUpdateSeconds();
        if (&world != _world || seconds < _worldSeconds) {
            _before += _worldSeconds;
            _world = &world;
        }
        _worldSeconds = seconds;
    }
    double Seconds() const { return _before + _worldSeconds; }

private:
    // Whether the scene switched on a part of this kind, so the navigation system has a world for it.
    template <class T>
    static bool AnyEnabled(ff::Scene& scene) {
        for (T* part : scene.FindObjectsOfType<T>()) {
            if (part->enabled()) return true;
        }
        return false;
    }

    bool _navInUse = false;
    const ff::NavWorld* _world = nullptr;
    double _worldSeconds = 0;
    double _before = 0;  // the worlds before this one
};

}  // namespace

void RequestStop() { g_stopRequested = 1; }

int RunGame(const Options& o, FrameHost& host) {
    auto wallStart = std::chrono::steady_clock::now();
    RunReport report;
    // The debug log is kept for the report only: a run without one (a soak of hours) must not hold every
    // line it ever logged.
    const bool keepLog = !o.reportFile.empty();
    int logSink = ff::Log::AddSink([&report, keepLog](ff::LogLevel level, std::string_view line) {
        if (keepLog && level == ff::LogLevel::Info) report.log.emplace_back(line);
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() { ff::Log::RemoveSink(id); }
    } guard{logSink};

    std::optional<ff::InputScript> script;
    if (!o.inputFile.empty()) {
        // A recording of a whole day of play is far below this.
        constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;
        std::string text;
        std::string whyNot;
        if (ff::ReadRegularFile(OutputPath(o.inputFile), kMaxInputBytes, text, whyNot) != ff::FileRead::Read) {
            ff::Log::Error("--input: " + o.inputFile + " is not a readable file (" + whyNot + ")");
            return 2;
        }
        std::string parseError;
        script = ff::InputScript::Parse(text, parseError);
        if (!script) {
            ff::Log::Error(o.inputFile + ": " + parseError);
            return 2;
        }
    }

    ff::Runtime runtime;
    ff::RuntimeOptions ro;
    ro.assetDir = o.assetDir;
    ro.prefsPath = o.prefsPath;
    ro.seed = o.seed;
    ro.wantAudioDevice = !o.headless || o.audioDevice;
    ro.audioFollowsGameClock = o.headless && o.audioDevice;
    ro.echoLog = o.verbose;
    std::string error;
    RegisterGameComponents();
    if (!runtime.Init(ro, error)) {
        ff::Log::Error(error);
        return 2;
    }
    ff::InstallLocalServices(SaveFolder(o), o.headless);
    RunStats::Reset();
    AdvertStats::Reset();
    AudioManager::PlayCounts().clear();
    if (auto* rec = const_cast<ff::RecordingHaptics*>(ff::HapticsRecord())) rec->ClearCounts();

    ff::Engine& engine = ff::Engine::Get();
    const int consentScene = engine.BuildIndexOf(kConsentSceneName);
    engine.app().developmentAids = o.dev;
    if (o.sceneGiven && !o.dev && o.scene == engine.BuildIndexOf(kTestMenuSceneName)) {
        ff::Log::Error("--scene " + std::to_string(o.scene) + " is the test menu: it opens with --dev only");
        return 2;
    }
    if (!engine.LoadSceneNow(FirstScene(o))) return 3;  // the loader wrote the error line

    const std::string statsPath = o.statsFile.empty() ? std::string() : OutputPath(o.statsFile);
    if (!statsPath.empty()) {
        std::string whyNot;
        if (!ff::WriteRegularFile(statsPath, "", true, whyNot)) {
            ff::Log::Error("--stats: cannot write " + o.statsFile + " (" + whyNot + ")");
            return 2;
        }
    }
    int levelsFinished = 0;
    bool statsFailed = false;
    double levelOutcomeLoad = -1.0;  // load time of the scene whose outcome was last counted

    // The device's events since the last step; the game's input for each step, which the device's share,
    // the script and the bot write to, and which the game sees through RouteAdInput (keeping it from the
    // game while a full-screen advert is open).
    ff::InputState device;
    ff::InputState input;
    ff::StepInput deviceShare;
    ff::StepClock clock;
    Autoplay bot(o.autoplayMultiplier, o.autoplayShop, o.autoplayFill);
    double outcomeAt = -1.0;
    bool battlePlayed = false;
    double homeAt = -1.0;  // when the home scene showed after a battle
    bool screenshotTaken = false;
    int exitStatus = 0;
    std::unique_ptr<ff::InputRecorder> recorder;
    if (!o.recordFile.empty()) {
        recorder = std::make_unique<ff::InputRecorder>();
        input.SetRecorder(recorder.get());
    }
    if (script) host.UseFrameSeconds(script->FrameSeconds());
    std::unique_ptr<LayoutReport> layout;
    if (!o.layoutReportFile.empty()) {
        layout = std::make_unique<LayoutReport>();
        if (!layout->Open(FontPath(o.assetDir), o.layoutFrames, error)) {
            ff::Log::Error(error);
            return 2;
        }
    }
    FrameTimes frameTimes;
    CrowdClock crowdClock;
    ff::Scene* lastFrameScene = nullptr;  // the scene the last frame began in; null before the first
    // What is looked at after every step: outcomes, levels, and whether the run is over.
    auto afterStep = [&]() -> bool {
        UiManager* ui = UiManager::instance;
        if (ui && levelOutcomeLoad != ff::Time::S().levelLoadTime && (PanelShown(ui->winPanel) || PanelShown(ui->failPanel))) {
            levelOutcomeLoad = ff::Time::S().levelLoadTime;
            ++levelsFinished;
            if (!statsPath.empty()) {
                std::ostringstream line;
                line << "level " << levelsFinished << ' ' << (PanelShown(ui->winPanel) ? "win" : "fail") << " game "
                     << ff::Time::unscaledTime() << " rssKb " << ResidentKb() << '\n';
                std::string whyNot;
                if (!ff::WriteRegularFile(statsPath, line.str(), true, whyNot) && !statsFailed) {
                    statsFailed = true;
                    ff::Log::Error("--stats: cannot write " + o.statsFile + " (" + whyNot + ")");
                }
            }
        }
        if (o.levels > 0 && levelsFinished >= o.levels && levelOutcomeLoad != ff::Time::S().levelLoadTime) return false;
        if (ui && report.outcome == "none") {
            if (PanelShown(ui->winPanel)) report.outcome = "win";
            else if (PanelShown(ui->failPanel)) report.outcome = "fail";
            if (report.outcome != "none") outcomeAt = ff::Time::unscaledTime();
        }
        // The battle counters of the last battle played (a later home scene starts its own at 0).
        if (ui && UiManager::IsBattleScene(ff::SceneManager::ActiveBuildIndex())) {
            report.coins = ui->coins;
            report.diamonds = ui->diamonds;
        }
        int buildIndex = ff::SceneManager::ActiveBuildIndex();
        if (UiManager::IsBattleScene(buildIndex) && buildIndex != consentScene) battlePlayed = true;
        else if (buildIndex == kHomeScene && battlePlayed && homeAt < 0) homeAt = ff::Time::unscaledTime();
        if (engine.quitRequested() || g_stopRequested) return false;
        if (o.seconds >= 0 && ff::Time::unscaledTime() >= o.seconds - 1e-9) return false;
        if (o.until == Until::Outcome && outcomeAt >= 0 && ff::Time::unscaledTime() >= outcomeAt + 1.0 - 1e-9) return false;
        if (o.until == Until::Home && homeAt >= 0 && ff::Time::unscaledTime() >= homeAt + 1.0 - 1e-9) return false;
        return true;
    };

    // One frame per call: a loop here, one call per animation frame in a browser (FrameHost::RunFrames).
    // The frame's time is cut into whole steps of the simulation (StepClock), each an engine tick with
    // its own input: the device's share of the frame, the script's events due by then, the bot's move. A
    // frame that holds no step draws what the last one left; the device's events wait for the next step.
    const std::function<bool()> frame = [&]() -> bool {
        const auto frameStart = std::chrono::steady_clock::now();
        ff::Scene* sceneBefore = engine.activeScene();
        if (!host.PumpEvents(device)) return false;
        const ff::ScreenShape shapeAtStart = ff::Canvas::Screen();
        // "Mouse X" is measured across the game's screen, which a landscape window shows between bars.
        input.SetGameWidth(static_cast<float>(shapeAtStart.game.width) * static_cast<float>(device.WindowWidth()) /
                           static_cast<float>(std::max(shapeAtStart.drawable.x, 1)));
        // A frame longer than a second (a machine woken from sleep) counts as one: the clock drops what is
        // past its steps anyway, and a recording's frames stay within what a script may hold.
        const double frameSeconds = std::min(host.FrameSeconds(), ff::InputScript::kLongestFrame);
        if (recorder) {
            recorder->SetTime(ff::Time::unscaledTime());
            recorder->Frame(frameSeconds);
        }
        const int steps = clock.Take(frameSeconds);
        bool running = true;
        if (steps > 0) deviceShare.Begin(device, steps);
        ff::Scene* sceneBeforeStep = sceneBefore;
        for (int step = 0; step < steps && running; ++step) {
            sceneBeforeStep = engine.activeScene();
            input.BeginFrame();
            if (recorder) recorder->SetTime(ff::Time::unscaledTime());
            deviceShare.Feed(step, input);
            if (script) script->Feed(ff::Time::unscaledTime(), input);
            if (o.autoplay) bot.Step(input);
            ff::GlobalInput() = ff::RouteAdInput(input);
            engine.Tick(ff::StepClock::kStepSeconds);
            ++report.steps;
            running = afterStep();
        }
        if (steps > 0) device.BeginFrame();
        // A step that replaced the scene ends with the new one not yet started (its panels and loading
        // screens as the file has them): the player keeps the old picture until a step has run it.
        const bool sceneReplaced = engine.activeScene() != sceneBeforeStep;
        if (!sceneReplaced) host.Present();
        ++report.frames;
        // A frame drawn at another shape than it was played at (the window changed as it was drawn) is
        // not the layout: what game code placed for the old shape is placed again next frame. A frame
        // without a step shows what the last one did.
        if (layout && steps > 0 && !sceneReplaced && ff::Canvas::Screen() == shapeAtStart) {
            layout->AfterFrame(report.frames, ff::Time::unscaledTime(), ff::SceneManager::ActiveBuildIndex());
            // As they come, for a run that never ends (the browser's) or a watcher of the log.
            for (const std::string& line : layout->TakeNewLines()) {
                char at[48];
                std::snprintf(at, sizeof at, " (frame %lld, %.2f s)", report.frames, ff::Time::unscaledTime());
                ff::Log::Info("layout: " + line + at);
            }
        }
        {
            // Loading: a frame that replaced the scene, or the first frame of its scene.
            ff::Scene* sceneAfter = engine.activeScene();
            const bool loading = sceneAfter != sceneBefore || sceneBefore != lastFrameScene;
            frameTimes.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count(),
                           loading, report.frames, ff::Time::unscaledTime());
            crowdClock.AfterFrame(sceneAfter, loading);
            lastFrameScene = sceneBefore;
        }
        if (report.frames == 1) {
            report.startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
        }

        if (!o.screenshotFile.empty() && o.frames > 0 && report.frames == o.frames && !screenshotTaken) {
            if (!host.Screenshot(o.screenshotFile, error)) {
                ff::Log::Error(error);
                exitStatus = 4;
            }
            screenshotTaken = true;
        }
        if (!running) return false;
        // A headless screenshot run with nothing else to wait for ends with its picture.
        if (screenshotTaken && o.headless && o.seconds < 0 && o.until == Until::Nothing && o.levels <= 0) return false;
        return true;
    };
    // After the last frame: the quit, the report. Its own function, as a browser runs it from the page's
    // loop once the frames have ended.
    const std::function<int()> finish = [&]() -> int {
        if (!o.screenshotFile.empty() && !screenshotTaken) {
            if (!host.Screenshot(o.screenshotFile, error)) {
                ff::Log::Error(error);
                exitStatus = 4;
            }
        }

        report.scene = ff::SceneManager::ActiveBuildIndex();
        report.gameSeconds = ff::Time::unscaledTime();
        report.pausedSeconds = ff::Time::S().pausedTime;
        report.droppedSeconds = clock.droppedSeconds();
        report.frameWallMs = frameTimes.Summarise();
        report.crowdSeconds = crowdClock.Seconds();
        report.agentsFired = RunStats::agentsFired;
        report.peakAgents = RunStats::peakAgents;
        report.fortsFallen = RunStats::fortsFallen;
        report.castlePartsCaptured = RunStats::castlePartsCaptured;
        report.shop = RunStats::purchases;
        report.multipliers = RunStats::multipliers;
        report.wins = RunStats::wins;
        report.cannonShots = RunStats::cannonShots;
        report.adverts = {AdvertStats::shown, AdvertStats::failed, AdvertStats::rewarded, AdvertStats::banners,
                          AdvertStats::shownAt};
        report.sounds = AudioManager::PlayCounts();
        if (const ff::RecordingHaptics* rec = ff::HapticsRecord()) {
            for (auto& [name, count] : rec->Counts()) report.haptics[name] = count;
        }
        runtime.Quit();  // quit-time behaviour runs here, as when a player closes the game
        report.totalCoins = runtime.prefs().GetFloat(SaveKeys::TotalCoin, 0.0f);
        report.totalDiamonds = runtime.prefs().GetInt(SaveKeys::TotalDiamond, 0);
        report.prefs = ff::ListPreferences(runtime.prefs());
        report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (recorder) {
            input.SetRecorder(nullptr);
            ff::GlobalInput().SetRecorder(nullptr);
            std::string text = recorder->Script({"fortfall recording: replay with --input (same seed, same save)",
                                                 "seed " + std::to_string(o.seed),
                                                 o.sceneGiven ? "scene " + std::to_string(o.scene) : "scene: the normal first scene",
                                                 "screen " + std::to_string(o.width) + " x " + std::to_string(o.height)});
            std::string whyNot;
            if (!ff::WriteRegularFile(OutputPath(o.recordFile), text, false, whyNot)) {
                ff::Log::Error("--record: cannot write " + o.recordFile + " (" + whyNot + ")");
                exitStatus = 5;
            }
        }
        if (layout && !layout->Write(o.layoutReportFile, error)) {
            ff::Log::Error(error);
            exitStatus = 5;
        }
        if (!o.reportFile.empty() && !WriteReport(report, o.reportFile, error)) {
            ff::Log::Error(error);
            return 5;
        }
        return exitStatus;
    };
    return host.RunFrames(frame, finish);
}

int CheckScenes(const Options& o) {
    ff::RegisterEngineComponents();
    RegisterGameComponents();
    std::vector<ff::SceneEntry> scenes;
    std::string error;
    if (!ff::LoadSceneManifest(o.assetDir + "/scenes/scenes.json", scenes, error, o.assetDir)) {
        ff::Log::Error(error);
        return 2;  // as a missing manifest is for a run
    }
    int failures = 0;
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string sceneError;
        auto scene = ff::LoadSceneFile(scenes[i].file, scenes[i].name, static_cast<int>(i), sceneError, o.assetDir);
        if (scene) {
            // Loaded is not enough: every level of a battle must be playable to its end, and the consent
            // scene must lead on to the game.
            std::vector<std::string> problems;
            for (StageManager* stages : scene->FindObjectsOfType<StageManager>(true)) {
                for (std::string& p : CheckBattle(*stages)) problems.push_back(std::move(p));
            }
            for (PlayerController* player : scene->FindObjectsOfType<PlayerController>(true)) {
                for (std::string& p : CheckCannon(*player)) problems.push_back(std::move(p));
            }
            if (scenes[i].name == kConsentSceneName && scene->FindObjectsOfType<GDPRConsent>(true).empty()) {
                problems.push_back("/objects: the consent scene has no GDPRConsent gate, so it never leads on to the game");
            }
            if (!problems.empty()) {
                sceneError = scenes[i].file + ": " + problems.front() +
                             (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "");
                scene.reset();
            }
        }
        if (scene) {
            // Every sound it names must be one the game can play.
            std::vector<std::string> problems = CheckSounds(*scene);
            if (!problems.empty()) {
                sceneError = scenes[i].file + ": " + problems.front() +
                             (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "");
                scene.reset();
            }
        }
        if (scene) {
            std::printf("ok    %zu %s (%zu objects, %zu templates)\n", i, scenes[i].name.c_str(), scene->ObjectCount(), scene->templates().size());
        } else {
            std::printf("FAIL  %zu %s: %s\n", i, scenes[i].name.c_str(), sceneError.c_str());
            ++failures;
        }
        scene.reset();
    }
    ff::Engine::Get().Shutdown();
    std::printf("%zu scenes, %d with errors\n", scenes.size(), failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace fortfall::app
