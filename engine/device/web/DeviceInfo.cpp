// The browser's answers: memory from navigator.deviceMemory, reachability from navigator.onLine and,
// where the browser tells it, navigator.connection.type. A page sees no network interfaces, so the
// interface rule (ReachabilityFromInterfaces) is the desktop's alone and not built here.
#include "engine/device/DeviceInfo.h"

#include <string>

#include "engine/core/Log.h"

extern "C" {
int ff_web_device_memory_mb();
int ff_web_reachability();
}

namespace ff {
namespace {

std::optional<int> g_override;
bool g_memoryReported = false;

}  // namespace

int SystemMemoryMB() {
    int mb = ff_web_device_memory_mb();
    if (mb <= 0 && !g_memoryReported) {
        g_memoryReported = true;
        Log::Error("Device: the browser does not tell the device's memory (navigator.deviceMemory)");
    }
    return mb > 0 ? mb : 0;
}

int InternetReachability() {
    if (g_override) return *g_override;
    return ff_web_reachability();
}

void SetReachabilityOverride(std::optional<int> reachability) {
    if (reachability && (*reachability < ReachabilityNone || *reachability > ReachabilityLocalNetwork)) {
        Log::Error("Device: ignoring reachability override " + std::to_string(*reachability) +
                   " (expected 0, 1 or 2)");
        return;
    }
    g_override = reachability;
}

}  // namespace ff
