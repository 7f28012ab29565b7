/*
 * Tries the SDL mixer device when one is wanted, and falls back to a silent backend if that fails
 * or none is wanted, so the caller gets a backend either way.
 */
#include "engine/audio/AudioBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Log.h"

namespace ff {

std::unique_ptr<AudioBackend> OpenAudioBackend(bool wantDevice) {
    if (wantDevice) {
        std::string error;
        if (auto device = SdlMixerBackend::Open(SdlMixerOptions{}, &error)) {
            Log::Info("audio: playing through " + device->Name());
            return device;
        }
        Log::Error("audio: " + error + "; the game plays silently");
    }
    return std::make_unique<SilentBackend>();
}

}  // namespace ff
