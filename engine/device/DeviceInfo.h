// What the game may ask about the device it runs on: installed memory and how it reaches the internet.
#pragma once

#include <optional>

struct ifaddrs;

namespace ff {

// Installed memory in megabytes (MiB), from the OS; 0 when it cannot be told (with one error line).
int SystemMemoryMB();

// Reachability values, as the game's advert and analytics code expects them.
inline constexpr int ReachabilityNone = 0;
inline constexpr int ReachabilityCarrierData = 1;
inline constexpr int ReachabilityLocalNetwork = 2;

// ReachabilityLocalNetwork when a network interface other than loopback is up with a routable address,
// else ReachabilityNone (a desktop has no carrier network). Decided in this order: the override set
// below, then the environment variable FORTFALL_REACHABILITY ("0", "1" or "2"; anything else is
// ignored with one log line per distinct value), then the machine's interfaces.
int InternetReachability();

// A value 0..2 forces the answer (tests, a setting); nullopt returns to the environment and detection.
// Values out of range are rejected with an error line and leave the override as it was.
void SetReachabilityOverride(std::optional<int> reachability);

// The interface rule on its own, for an interface list as getifaddrs returns it. An IPv6 link-local
// address alone does not count: every interface that is up has one, even with no network behind it.
int ReachabilityFromInterfaces(const ifaddrs* interfaces);

}  // namespace ff
