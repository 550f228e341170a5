#pragma once
// A test's client of an in-process reference server over real sockets.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devserver/DevServer.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "server_link/WsClient.h"
#include "tests/devserver/TestAccounts.h"

namespace qv::testing {

// A connection to that URL, open.
inline std::shared_ptr<WsClient> openWebSocket(const std::shared_ptr<WebSocketFactory>& sockets,
                                               const std::string& url) {
    auto client = std::make_shared<WsClient>(sockets, url);
    std::promise<bool> opened;
    client->Connect([&](std::exception_ptr e) { opened.set_value(!e); });
    EXPECT_TRUE(opened.get_future().get()) << url;
    return client;
}

// The account's message connection. Returns once the server counts it too
// (unless `counted` is false): its I/O threads may register it after the
// client has seen the handshake answer.
inline std::shared_ptr<WsClient> connectAccount(const std::shared_ptr<WebSocketFactory>& sockets,
                                                devserver::DevServer& server, const Account& who,
                                                bool counted = true) {
    const auto before = server.connectionCount();
    auto client = openWebSocket(sockets, "ws://" + server.host() + "/websocket/" + who.address);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counted && server.connectionCount() <= before &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return client;
}

// The next frame of that topic (others are skipped), or null after `wait`.
inline nlohmann::ordered_json nextFrame(WsClient& client, const std::string& type,
                                        std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        if (auto text = client.receiveQueue().tryPop()) {
            auto f = nlohmann::ordered_json::parse(*text);
            if (f["type"] == type) return f;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

}  // namespace qv::testing
