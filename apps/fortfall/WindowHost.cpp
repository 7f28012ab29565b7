#include "WindowHost.h"

#include "GameLoop.h"
#include "HeadlessHost.h"
#include "engine/core/Log.h"

namespace fortfall::app {

int RunWindowed(const Options& options) {
    ff::Log::Error("the window backend is not built in yet; running headless");
    HeadlessHost host(options);
    return RunGame(options, host);
}

}  // namespace fortfall::app
