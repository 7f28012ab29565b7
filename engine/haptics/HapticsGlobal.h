// The haptics service the running game plays its patterns through. The app installs the device backend;
// until then (headless runs, tests) a recorder counts what was played.
#pragma once

#include <memory>

#include "engine/haptics/Haptics.h"

namespace ff {

HapticsService& Haptics();
// Installs a backend (owned); null goes back to a fresh recorder. The on/off switch carries over.
void InstallHaptics(std::unique_ptr<HapticsService> service);
// The counts of the installed backend when it records them (both engine backends do), else null.
const RecordingHaptics* HapticsRecord();

}  // namespace ff
