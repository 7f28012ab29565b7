/*
 * Checks the memory size against /proc/meminfo, the reachability answer through its override and
 * environment variable, and the reduction of a getifaddrs-style list to a reachability value. The
 * override outlives a single call, so the reachability fixture clears it before and after a test
 * and keeps the variable unset meanwhile. The interface test builds its own linked list, so its
 * results do not depend on the network of the machine running it.
 */
#include "engine/device/DeviceInfo.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/ScopedEnv.h"

namespace ff {
namespace {

using fortfall::test::ScopedEnv;

TEST(DeviceInfo, SystemMemoryMatchesTheKernelsCount) {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long long kib = 0;
    ASSERT_TRUE(meminfo >> key >> kib);
    ASSERT_EQ(key, "MemTotal:");
    int mb = SystemMemoryMB();
    EXPECT_GT(mb, 0);
    // MemTotal is in KiB, so dividing by 1024 gives MiB. The tolerance is 2% plus 1: 16384000 KiB
    // is 16000 MiB, give or take 321.
    EXPECT_NEAR(mb, kib / 1024.0, kib / 1024.0 * 0.02 + 1);
}

class Reachability : public ::testing::Test {
protected:
    void SetUp() override { SetReachabilityOverride(std::nullopt); }
    void TearDown() override { SetReachabilityOverride(std::nullopt); }

private:
    // As a member it is set before SetUp and restored after TearDown, so a value from the
    // developer's shell cannot reach a test, and a nested ScopedEnv falls back to unset.
    ScopedEnv _unset{"FORTFALL_REACHABILITY", std::nullopt};
};

TEST_F(Reachability, OverrideBeatsEnvironmentBeatsDetection) {
    // Taken with neither override nor variable in force, this is the baseline for the last check.
    int detected = InternetReachability();
    EXPECT_TRUE(detected == ReachabilityNone || detected == ReachabilityLocalNetwork)
        << "a desktop never reports carrier data by itself";

    {
        ScopedEnv carrier("FORTFALL_REACHABILITY", "1");
        EXPECT_EQ(InternetReachability(), ReachabilityCarrierData);
        SetReachabilityOverride(0);
        EXPECT_EQ(InternetReachability(), ReachabilityNone);
        SetReachabilityOverride(2);
        EXPECT_EQ(InternetReachability(), ReachabilityLocalNetwork);
        // Clearing the override must uncover the variable's 1 again, which shows that the override
        // hides the environment and does not replace it.
        SetReachabilityOverride(std::nullopt);
        EXPECT_EQ(InternetReachability(), ReachabilityCarrierData);
    }
    EXPECT_EQ(InternetReachability(), detected);
}

TEST_F(Reachability, OutOfRangeOverrideIsRejected) {
    LogCapture log;
    // 1 is in range and stays in force. 3 and -1 are refused with one error apiece and leave it
    // alone, hence carrier data and two errors.
    SetReachabilityOverride(1);
    SetReachabilityOverride(3);
    SetReachabilityOverride(-1);
    EXPECT_EQ(InternetReachability(), ReachabilityCarrierData);
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(Reachability, EnvironmentValues) {
    int detected = InternetReachability();
    struct Case {
        const char* value;
        int expected;
        bool logged;
    };
    // The whole text must be 0, 1 or 2. Anything else, even a leading space or trailing letter, is
    // logged and falls back to detection.
    const Case cases[] = {
        {"0", 0, false},        {"1", 1, false},        {"2", 2, false},
        {"3", detected, true},  {"", detected, true},   {"one", detected, true},
        {" 1", detected, true}, {"1x", detected, true}, {"-1", detected, true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ScopedEnv value("FORTFALL_REACHABILITY", c.value);
        EXPECT_EQ(InternetReachability(), c.expected) << "'" << c.value << "'";
        // The second call with the same value must not log again. Each bad row changes the value
        // and expects a line of its own, so a report made for one value must not silence the next.
        EXPECT_EQ(InternetReachability(), c.expected) << "'" << c.value << "'";
        EXPECT_EQ(log.Errors().size(), c.logged ? 1u : 0u)
            << "'" << c.value << "': one line, not one per call";
    }
}

// The address is read only for AF_INET and AF_INET6; with another family it may be null, and the
// entry's ifa_addr stays null.
struct FakeInterface {
    unsigned flags;
    int family;
    const char* address;
};

// Links the entries the way getifaddrs does; the deque keeps their addresses stable.
class InterfaceList {
public:
    explicit InterfaceList(const std::vector<FakeInterface>& interfaces) {
        for (const auto& fake : interfaces) {
            auto& entry = _entries.emplace_back();
            // The name and address pointers lead into the entry itself, so they are set only after
            // it is in its final place in the deque.
            entry.ifa.ifa_name = entry.name;
            entry.ifa.ifa_flags = fake.flags;
            if (fake.family == AF_INET) {
                entry.in4.sin_family = AF_INET;
                EXPECT_EQ(inet_pton(AF_INET, fake.address, &entry.in4.sin_addr), 1) << fake.address;
                entry.ifa.ifa_addr = reinterpret_cast<sockaddr*>(&entry.in4);
            } else if (fake.family == AF_INET6) {
                entry.in6.sin6_family = AF_INET6;
                EXPECT_EQ(inet_pton(AF_INET6, fake.address, &entry.in6.sin6_addr), 1) << fake.address;
                entry.ifa.ifa_addr = reinterpret_cast<sockaddr*>(&entry.in6);
            }
            if (_entries.size() > 1) _entries[_entries.size() - 2].ifa.ifa_next = &entry.ifa;
        }
    }
    // A copy's pointers would still lead into the source's entries.
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;
    const ifaddrs* Head() const { return _entries.empty() ? nullptr : &_entries.front().ifa; }

private:
    struct Entry {
        char name[8] = "test0";
        ifaddrs ifa{};
        sockaddr_in in4{};
        sockaddr_in6 in6{};
    };
    std::deque<Entry> _entries;
};

TEST(DeviceInfoInterfaces, OnlyAnUpNonLoopbackInterfaceWithAnAddressCounts) {
    const unsigned up = IFF_UP | IFF_RUNNING;
    const unsigned lo = up | IFF_LOOPBACK;
    struct Case {
        const char* what;
        std::vector<FakeInterface> interfaces;
        int expected;
    };
    // IFF_UP alone is not enough: fe80::1 on an interface that is up gives 0, and adding
    // 2001:db8::5 makes it 2.
    const Case cases[] = {
        {"no interfaces", {}, 0},
        {"loopback only", {{lo, AF_INET, "127.0.0.1"}, {lo, AF_INET6, "::1"}}, 0},
        {"ethernet down", {{0, AF_INET, "192.168.1.5"}}, 0},
        {"up without an address", {{up, AF_UNSPEC, nullptr}}, 0},
        {"only IPv6 link-local", {{up, AF_INET6, "fe80::1"}}, 0},
        {"IPv4 after loopback", {{lo, AF_INET, "127.0.0.1"}, {up, AF_INET, "10.0.0.7"}}, 2},
        {"global IPv6", {{up, AF_INET6, "fe80::1"}, {up, AF_INET6, "2001:db8::5"}}, 2},
    };
    for (const auto& c : cases) {
        InterfaceList list(c.interfaces);
        EXPECT_EQ(ReachabilityFromInterfaces(list.Head()), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace ff
