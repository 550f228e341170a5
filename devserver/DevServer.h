#pragma once
// The reference server, startable in-process: WebSocket at
// "/websocket/<address>", the push channel at "/push" (devserver/PushService.h),
// HTTP POST "/clearFcmToken", and the wallet server's
// POST operations under options.walletPathPrefix ("/wallet/getBalance", ...),
// all on one port.
//
//   DevServerOptions o;  o.dataDir = dir;          // o.port = 0: any free port
//                        // o.store = "postgresql://…": shared with other instances
//   DevServer server(o); server.start();
//   app.config.messageServerHost = server.host();  // "127.0.0.1:<port>"
//   ...                  server.stop();            // or let the destructor do it
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServerOptions.h"
#include "devserver/ServiceAccount.h"

namespace qv::devserver {

class DevServer {
  public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the store, binds, and starts the server thread. Throws on failure.
    void start();
    // Drops every connection and joins the server thread. Idempotent.
    void stop();

    uint16_t port() const;
    std::string host() const;  // "host:port", what the app's messageServerHost wants
    const ServiceAccount* serviceAccount() const;

    // Test hooks: run on the server thread and return when done.
    void sweepNow();      // unread messages past their time become send failures
    void heartbeatNow();  // "heartbeatPing" to every connection
    std::size_t connectionCount();
    // Credits points to an address as a "GetFreePrize" entry; false for a bad address or amount.
    bool grant(const std::string& address, const std::string& points);
    // The push tokens registered for a wallet address ("/register/fcm"), oldest first.
    std::vector<std::string> walletPushTokens(const std::string& address);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv::devserver
