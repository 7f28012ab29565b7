// Brings the engine up for a run (windowed or headless): registers the engine's component types, opens
// the preference store and the sound backend, reads the scene manifest and installs the scene loader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/prefs/PreferenceStore.h"

namespace ff {

void RegisterEngineComponents();
// Puts every engine system into its phase of the frame, in one place and one order. Done once at start-up
// (Runtime::Init does it); installing again does nothing.
void InstallEngineSystems();

struct RuntimeOptions {
    std::string assetDir;     // holds scenes/scenes.json
    std::string prefsPath;    // empty: the default location
    bool memoryPrefs = false;  // tests: no file at all
    uint64_t seed = 1;
    bool wantAudioDevice = false;
    // The device plays in step with the frames' time instead of the wall clock (headless runs with sound).
    bool audioFollowsGameClock = false;
    bool echoLog = false;
};

class Runtime {
public:
    Runtime() = default;
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // False with `error` set when the manifest cannot be read.
    // Scene files are read from inside options.assetDir only.
    bool Init(const RuntimeOptions& options, std::string& error);
    // Quits the way a player's game does: every live component hears OnApplicationQuit, then the scenes go,
    // then saves the file could not take yet get their last chance to land.
    void Quit();
    PreferenceStore& prefs() { return *_prefs; }

private:
    std::unique_ptr<PreferenceStore> _prefs;
    bool _running = false;
};

}  // namespace ff
