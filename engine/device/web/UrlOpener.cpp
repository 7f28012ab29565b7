// The browser's opener: an address opens in a new tab (the browser decides whether a pop-up may open,
// which a tap allows). There is no program to start and nothing to reap.
#include "engine/device/UrlOpener.h"

#include <mutex>

#include "engine/core/Log.h"

extern "C" int ff_web_open_url(const char* url);

namespace ff {
namespace {

std::mutex g_mutex;
std::string g_program = "browser tab";

}  // namespace

bool OpenUrl(std::string_view url) {
    if (!AcceptUrl(url)) return false;
    std::string address(url);
    if (!ff_web_open_url(address.c_str())) {
        Log::Error("Open URL: the browser did not open a tab for " + address + " (pop-ups blocked?)");
        return false;
    }
    Log::Info("Open URL: " + address);
    return true;
}

// The browser opens the tab itself; the program setting is kept for callers that read it back.
void SetUrlOpenerProgram(std::string program) {
    std::lock_guard lock(g_mutex);
    g_program = program.empty() ? std::string("browser tab") : std::move(program);
}

std::string UrlOpenerProgram() {
    std::lock_guard lock(g_mutex);
    return g_program;
}

bool WaitForUrlOpeners(std::chrono::milliseconds timeout) {
    (void)timeout;
    return true;
}

}  // namespace ff
