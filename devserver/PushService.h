#pragma once
// The reference server as the devices' push-messaging service. A device keeps
// one channel open (WebSocket "/push") and says hello with the token it held
// before, if any; it gets that token back when this service handed it out,
// otherwise a new one. The app registers the token with the message server,
// which asks for a push when a note waits for an account that is not connected.
//
// A push never says more than that something arrived: no content, no sender,
// no nickname. Pushes for a token are coalesced: after one went out, the next
// waits until the device cleared its notifications or its app connected again.
// A push for a channel that is down waits for it to come back.
//
// Channel frames, all compact JSON:
//   device -> server  {"type":"hello","data":"<token or empty>"}   {"type":"cleared"}
//   server -> device  {"type":"token","data":"<token>"}
//                     {"type":"push","data":{"title":"Quorvel","body":"New note"}}
//                     {"type":"ping"}
// Not thread-safe: one caller (the server thread).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Store.h"

namespace qv::devserver {

class PushService {
  public:
    // newToken: a fresh unguessable token (tests pass their own).
    explicit PushService(Store& store, std::function<std::string()> newToken = {});

    struct Reply {
        std::string token;                // the channel's token after this text
        std::vector<std::string> frames;  // to send on that channel
    };
    // One text of a channel that holds `token` (empty before its hello).
    Reply onChannelText(const std::string& token, const std::string& text);
    void onChannelClosed(const std::string& token);

    // A push for a device: the frame to send on its channel now, or nothing
    // (coalesced, unknown token, or kept until the channel is back).
    std::optional<std::string> notify(const std::string& token);
    // The device's app is in front, or cleared its notifications.
    void settled(const std::string& token);
    // Whether a push waits for that token's channel to come back.
    bool waiting(const std::string& token);
    // Another instance kept a push for that token: the frame to send on its
    // channel now when this instance holds the channel and it still waits.
    std::optional<std::string> resume(const std::string& token);

    static std::string pushFrame();
    static std::string pingFrame();

  private:
    Store& store_;
    std::function<std::string()> newToken_;
    std::map<std::string, int> live_;  // token -> open channels holding it
};

}  // namespace qv::devserver
