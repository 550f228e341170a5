#pragma once
// The real WebSocket transport: Boost.Beast on one I/O thread per factory,
// one strand per connection. Only BeastWebSocket.cpp includes Beast.
#include <memory>
#include <string>

#include "platform/net/WebSocket.h"

namespace qv {

class BeastWebSocketFactory final : public WebSocketFactory {
  public:
    struct Options {
        int connectTimeoutMs = 16000;  // TCP connect and upgrade together
        int closeTimeoutMs = 5000;     // a close handshake that the peer never answers
    };
    BeastWebSocketFactory();
    explicit BeastWebSocketFactory(Options options);
    // Cancels every connection still running and joins the I/O thread.
    ~BeastWebSocketFactory() override;
    BeastWebSocketFactory(const BeastWebSocketFactory&) = delete;
    BeastWebSocketFactory& operator=(const BeastWebSocketFactory&) = delete;

    std::shared_ptr<WebSocket> create(const std::string& url) override;

    struct Core;

  private:
    Options options_;
    std::shared_ptr<Core> core_;
};

}  // namespace qv
