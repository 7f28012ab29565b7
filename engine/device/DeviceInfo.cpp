/*
 * Reports the installed memory and how the network can be reached. Memory comes from sysconf, with
 * /proc/meminfo as the fallback. Reachability is settled in order: an override set by code, then a
 * valid FORTFALL_REACHABILITY, then the interfaces the system lists. The override and the last bad
 * environment value sit in one state behind a mutex, which is released before logging and
 * detection.
 */
#include "engine/device/DeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "engine/core/Log.h"

namespace ff {
namespace {

struct ReachabilityState {
    std::mutex mutex;
    std::optional<int> override;
    std::string reportedBadEnv;
    // Tells "nothing reported yet" from a reported empty value, since an empty variable is also a
    // bad one.
    bool reportedBadEnvOnce = false;
};

ReachabilityState& State() {
    static ReachabilityState state;
    return state;
}

int ClampToInt(long long megabytes) {
    return megabytes > INT_MAX ? INT_MAX : static_cast<int>(megabytes);
}

long long MemTotalKiB() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        // Drops the rest of the line, unit included, so the next read starts at a key. A line
        // without a number after its key ends the loop, giving -1.
        std::getline(meminfo, unit);
        if (key == "MemTotal:") return value;
    }
    return -1;
}

}  // namespace

int SystemMemoryMB() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        // Widened before multiplying, as long may be 32 bits: 1048576 pages of 4096 bytes overflow
        // it, but here give 4096 MB.
        long long bytes = static_cast<long long>(pages) * static_cast<long long>(pageSize);
        return ClampToInt(bytes / (1024 * 1024));
    }
    if (long long kib = MemTotalKiB(); kib > 0) return ClampToInt(kib / 1024);
    Log::Error("Device: cannot tell the installed memory (sysconf and /proc/meminfo both failed)");
    return 0;
}

// The first address that qualifies decides; a null list gives ReachabilityNone.
int ReachabilityFromInterfaces(const ifaddrs* interfaces) {
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (i->ifa_addr->sa_family == AF_INET) return ReachabilityLocalNetwork;
        if (i->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            // An interface can give itself a link-local IPv6 address with no router present, so
            // one alone proves no connection.
            if (!IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
                return ReachabilityLocalNetwork;
        }
    }
    return ReachabilityNone;
}

int InternetReachability() {
    auto& s = State();
    std::string complaint;
    {
        std::lock_guard lock(s.mutex);
        if (s.override) return *s.override;
        if (const char* env = std::getenv("FORTFALL_REACHABILITY")) {
            std::string value = env;
            if (value == "0" || value == "1" || value == "2") return value[0] - '0';
            // A repeated bad value is logged once; a different one is logged again.
            if (!s.reportedBadEnvOnce || s.reportedBadEnv != value) {
                s.reportedBadEnvOnce = true;
                s.reportedBadEnv = value;
                complaint = "Device: ignoring FORTFALL_REACHABILITY='" + value +
                            "' (expected 0, 1 or 2); detecting the network instead";
            }
        }
    }
    // Logged outside the lock: a log sink may well ask for the reachability itself.
    if (!complaint.empty()) Log::Error(complaint);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        Log::Info(std::string("Device: cannot list network interfaces (") + std::strerror(errno) +
                  "), reporting no internet");
        return ReachabilityNone;
    }
    int result = ReachabilityFromInterfaces(list);
    freeifaddrs(list);
    return result;
}

void SetReachabilityOverride(std::optional<int> reachability) {
    // An empty optional passes and clears the override; a rejected value leaves the previous one
    // in force.
    if (reachability && (*reachability < ReachabilityNone || *reachability > ReachabilityLocalNetwork)) {
        Log::Error("Device: ignoring reachability override " + std::to_string(*reachability) +
                   " (expected 0, 1 or 2)");
        return;
    }
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.override = reachability;
}

}  // namespace ff
