#pragma once
// The desktop's answer to "is there a network?": an interface that is up and
// running, other than loopback, with an address a server could be reached
// on. A message server on loopback is always reachable. The kernel's route
// netlink announces every change of links and addresses; the interfaces are
// read again only after such an announcement, so the fixed-step query costs
// one non-blocking read.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Services.h"

namespace qv {

// One address of one interface, as the system lists it.
struct InterfaceAddress {
    bool up = false;
    bool running = false;
    bool loopback = false;
    enum Family { Other, V4, V6 } family = Other;
    bool linkLocal = false;  // an IPv6 fe80::/10 address: the link only
};

// Every address of every interface of this machine, as getifaddrs lists them.
std::vector<InterfaceAddress> systemInterfaces();

// True when one of the addresses can carry traffic off this machine.
bool networkUsable(const std::vector<InterfaceAddress>& addresses);

// True for "localhost", "*.localhost", 127.0.0.0/8 and ::1, with or without
// a port ("127.0.0.1:8787", "[::1]:8787").
bool isLoopbackHost(std::string_view hostAndPort);

class NetlinkReachability final : public NetworkReachability {
  public:
    explicit NetlinkReachability(std::string serverHost);
    ~NetlinkReachability() override;
    NetlinkReachability(const NetlinkReachability&) = delete;
    NetlinkReachability& operator=(const NetlinkReachability&) = delete;

    bool reachable() const override;

  private:
    bool changed() const;  // drains the announcements; true when there were any
    bool loopbackServer_;
    mutable int socket_ = -1;  // route netlink, link and address groups; -1 when refused
    mutable bool known_ = false;
    mutable bool usable_ = false;
    mutable std::chrono::steady_clock::time_point readAt_{};
};

}  // namespace qv
