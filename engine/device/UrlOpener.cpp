#include "engine/device/UrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace ff {
namespace {

constexpr std::string_view DefaultOpener = "xdg-open";

// Never destroyed: reaper threads may still touch it while the process exits.
struct OpenerState {
    std::mutex mutex;
    std::condition_variable exited;
    std::string program{DefaultOpener};
    int running = 0;
    // Children no reaper thread could be started for; reaped without blocking on later calls.
    std::vector<pid_t> unreaped;
};

OpenerState& State() {
    static OpenerState* state = new OpenerState;
    return *state;
}

bool HasDesktop() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The program's path if it can be run: as given when it has a slash, else the first match on PATH.
std::optional<std::string> FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? std::optional(program) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        dirs.remove_prefix(colon + 1);
    }
}

void ReapFinishedLocked(OpenerState& s) {
    std::erase_if(s.unreaped, [&](pid_t pid) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == 0) return false;
        --s.running;
        return true;
    });
}

void Reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    --s.running;
    s.exited.notify_all();
}

// Starts the opener with the address as its only argument; returns 0 or the spawn error.
int Spawn(const std::string& path, const std::string& name, const std::string& url, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The opener must not read the game's terminal input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A fresh signal state and its own process group, so a Ctrl-C aimed at the game spares the browser.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::string arg0 = name;
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    int rc = posix_spawnp(&pid, path.c_str(), &actions, &attr, argv, environ);

    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

}  // namespace

bool OpenUrl(std::string_view url) {
    if (!AcceptUrl(url)) return false;
    std::string address(url);
    if (!HasDesktop()) {
        Log::Info("Open URL: " + address);
        return true;
    }
    std::string program = UrlOpenerProgram();
    auto path = FindProgram(program);
    if (!path) {
        Log::Info("Open URL: " + address);
        return true;
    }

    auto& s = State();
    std::lock_guard lock(s.mutex);
    ReapFinishedLocked(s);
    pid_t pid = 0;
    if (int rc = Spawn(*path, program, address, pid); rc != 0) {
        Log::Error("Open URL: cannot start '" + program + "' for " + address + " (" + std::strerror(rc) +
                   ")");
        return false;
    }
    ++s.running;
    try {
        std::thread(Reap, pid).detach();
    } catch (const std::system_error&) {
        s.unreaped.push_back(pid);
    }
    return true;
}

void SetUrlOpenerProgram(std::string program) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.program = program.empty() ? std::string(DefaultOpener) : std::move(program);
}

std::string UrlOpenerProgram() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.program;
}

bool WaitForUrlOpeners(std::chrono::milliseconds timeout) {
    auto& s = State();
    std::unique_lock lock(s.mutex);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    ReapFinishedLocked(s);
    if (!s.unreaped.empty()) {
        // No reaper thread to wake us for these, so the wait polls them.
        while (!s.unreaped.empty() && std::chrono::steady_clock::now() < deadline) {
            s.exited.wait_for(lock, std::chrono::milliseconds(10));
            ReapFinishedLocked(s);
        }
    }
    return s.exited.wait_until(lock, deadline, [&] { return s.running == 0; });
}

}  // namespace ff
