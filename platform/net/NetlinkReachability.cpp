/*
 * Decides whether a message server could be reached, without contacting it. The constructor
 * settles once whether the host is loopback; if not, it opens a netlink socket whose messages
 * serve purely as a signal that something changed. Each reachable() call first asks changed(), and
 * on true, or on the first call, feeds systemInterfaces() through networkUsable() and caches the
 * verdict. Without a socket, changed() falls back to a timer.
 */
#include "platform/net/NetlinkReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include "platform/net/WebSocketUrl.h"

namespace qv {
namespace {

// Without announcements (a sandbox that refuses route netlink) the interfaces
// are read at most this often.
constexpr auto kPollWithoutAnnouncements = std::chrono::seconds(1);

}  // namespace

// An interface with two addresses gives two entries, each repeating its flags. If getifaddrs fails
// the list is empty, which networkUsable() reads as no network.
std::vector<InterfaceAddress> systemInterfaces() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        InterfaceAddress a;
        a.up = (i->ifa_flags & IFF_UP) != 0;
        a.running = (i->ifa_flags & IFF_RUNNING) != 0;
        a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr is null for an interface without an address; such entries, and those of other
        // families, stay Other and never count as usable.
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
            a.family = InterfaceAddress::V4;
        } else if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET6) {
            a.family = InterfaceAddress::V6;
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            a.linkLocal = IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr);
        }
        out.push_back(a);
    }
    freeifaddrs(list);
    return out;
}

bool networkUsable(const std::vector<InterfaceAddress>& addresses) {
    return std::any_of(addresses.begin(), addresses.end(), [](const InterfaceAddress& a) {
        return a.up && a.running && !a.loopback &&
               (a.family == InterfaceAddress::V4 ||
                (a.family == InterfaceAddress::V6 && !a.linkLocal));
    });
}

bool isLoopbackHost(std::string_view hostAndPort) {
    std::string host;
    try {
        // Borrowing the URL parser strips the port and the brackets: "[::1]:8787" becomes "::1".
        // Text it rejects is treated as a remote host.
        host = WebSocketUrl::parse("ws://" + std::string(hostAndPort)).host;
    } catch (const std::invalid_argument&) {
        return false;
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view suffix = ".localhost";
    if (host == "localhost" ||
        (host.size() > suffix.size() &&
         host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0))
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

NetlinkReachability::NetlinkReachability(std::string serverHost)
    : loopbackServer_(isLoopbackHost(serverHost)) {
    if (loopbackServer_) return;
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket_ < 0) return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    // A socket without its groups would stay silent and freeze the cached answer, so a failed bind
    // drops to the timer by setting -1.
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

NetlinkReachability::~NetlinkReachability() {
    if (socket_ >= 0) ::close(socket_);
}

bool NetlinkReachability::changed() const {
    if (socket_ < 0) {
        const auto now = std::chrono::steady_clock::now();
        // known_ lets the first call through at once. After a read at 0 ms, a call at 400 ms
        // returns false and one at 1000 ms reads again.
        if (known_ && now - readAt_ < kPollWithoutAnnouncements) return false;
        readAt_ = now;
        return true;
    }
    bool any = false;
    std::array<char, 8192> buffer;
    for (;;) {
        const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            any = true;
            continue;
        }
        // ENOBUFS: announcements were lost, so the state must be read again.
        if (n < 0 && errno == ENOBUFS) {
            any = true;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            ::close(socket_);  // a broken socket: poll the interfaces from now on
            socket_ = -1;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return any;
    }
}

bool NetlinkReachability::reachable() const {
    if (loopbackServer_) return true;
    // changed() stands first so the queue is emptied before the interfaces are read; a change
    // arriving during the read then leaves an announcement for the next call. The mutable fields
    // have no lock, so calls must not overlap.
    if (changed() || !known_) {
        usable_ = networkUsable(systemInterfaces());
        known_ = true;
    }
    return usable_;
}

}  // namespace qv
