/*
 * Owns the one haptics service, a recorder from first use, so Haptics always has an object to
 * return.
 */
#include "engine/haptics/HapticsGlobal.h"

namespace ff {
namespace {
std::unique_ptr<HapticsService>& Slot() {
    static std::unique_ptr<HapticsService> service = std::make_unique<RecordingHaptics>();
    return service;
}
}  // namespace

HapticsService& Haptics() { return *Slot(); }

void InstallHaptics(std::unique_ptr<HapticsService> service) {
    // Read first, because the assignment destroys the old service; references obtained from
    // Haptics die with it.
    bool enabled = Slot()->Enabled();
    Slot() = service ? std::move(service) : std::make_unique<RecordingHaptics>();
    Slot()->SetEnabled(enabled);
}

const RecordingHaptics* HapticsRecord() { return dynamic_cast<const RecordingHaptics*>(Slot().get()); }

}  // namespace ff
