/*
 * Chooses where the game's sound goes: the SDL mixer if a device is wanted and opens, otherwise
 * the silent backend, so callers never get null.
 */
#include "engine/audio/AudioBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"

namespace ff {

std::unique_ptr<AudioBackend> OpenAudioBackend(bool wantDevice, bool followGameClock) {
    if (wantDevice) {
        std::string error;
        SdlMixerOptions options;
        options.followGameClock = followGameClock;
        // A failed Open has already undone whatever SDL setup it began, so falling through needs
        // no cleanup here.
        if (auto device = SdlMixerBackend::Open(options, &error)) {
            Log::Info("audio: playing through " + device->Name() +
                      (followGameClock ? ", in step with the game clock" : ""));
            return device;
        }
        Log::Error("audio: " + error + "; the game plays silently");
    }
    // followGameClock has no use here: silent voices advance only by the time passed to Update.
    return std::make_unique<SilentBackend>();
}

}  // namespace ff
