// The desktop's reachability check: which interfaces count, which servers are
// on loopback (always reachable), and the system's own list.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/net/NetlinkReachability.h"

namespace qv {
namespace {

// Checks the reachability rules in three layers: the parsing of a server's host, the decision over
// a made-up list of interfaces, and the real object on the running system. The first two need no
// network, while the last reads the machine's own interfaces and therefore needs Linux.
TEST(Reachability, LoopbackHosts) {
    for (const char* host : {"127.0.0.1:8787", "127.5.6.7", "localhost:8787", "LOCALHOST",
                             "quorvel.localhost:9", "[::1]:8787", "[::1]"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    // The near misses matter here: "localhost.com" merely begins with the name, whereas
    // "quorvel.localhost" above ends in it. An empty host is refused, and so is port 0, even with
    // a loopback address.
    for (const char* host : {"128.0.0.1:8787", "10.0.0.2", "example.com:80", "localhost.com",
                             "[::2]:1", "[fe80::1]", "", ":8787", "127.0.0.1:0"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(Reachability, WhichInterfacesCarryTraffic) {
    using A = InterfaceAddress;
    const A lo{.up = true, .running = true, .loopback = true, .family = A::V4};
    const A eth{.up = true, .running = true, .family = A::V4};
    const A cableOut{.up = true, .running = false, .family = A::V4};
    const A down{.up = false, .running = true, .family = A::V4};
    const A v6{.up = true, .running = true, .family = A::V6};
    // Differs from v6 only in linkLocal, so the two IPv6 cases together show that this flag alone
    // makes the address not count.
    const A v6LinkOnly{.up = true, .running = true, .family = A::V6, .linkLocal = true};
    const A noAddress{.up = true, .running = true, .family = A::Other};
    struct Case {
        const char* name;
        std::vector<A> addresses;
        bool usable;
    } cases[] = {
        {"nothing", {}, false},
        {"loopback only", {lo}, false},
        {"ethernet", {lo, eth}, true},
        {"cable out", {lo, cableOut}, false},
        {"interface down", {down}, false},
        {"IPv6", {v6}, true},
        {"IPv6 link-local only", {lo, v6LinkOnly}, false},
        {"link without an address", {noAddress}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(networkUsable(c.addresses), c.usable) << c.name;
}

TEST(Reachability, TheSystemListsItsLoopbackAndALoopbackServerIsReachable) {
    auto all = systemInterfaces();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const InterfaceAddress& a) {
        return a.loopback && a.up && a.family == InterfaceAddress::V4;
    })) << "every Linux machine has lo with 127.0.0.1";
    NetlinkReachability local("127.0.0.1:8787");
    EXPECT_TRUE(local.reachable());
    // A remote server: the answer is what the interfaces say, asked again
    // only when the kernel announces a change.
    NetlinkReachability remote("example.com:80");
    // Compared with the list read at the start of the test, so the interfaces must not change
    // while it runs. The second call must give the same answer with no change in between.
    EXPECT_EQ(remote.reachable(), networkUsable(all));
    EXPECT_EQ(remote.reachable(), networkUsable(all));
}

}  // namespace
}  // namespace qv
