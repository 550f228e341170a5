#pragma once
// A scripted WebSocket transport for tests: everything happens on the test's
// thread, when the test says so. The test plays the server: it accepts or
// refuses the connect, delivers texts, ends the link, and reads what was sent.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebSocket.h"

namespace qv {

class FakeWebSocket final : public WebSocket {
  public:
    explicit FakeWebSocket(std::string url_) : url(std::move(url_)) {}

    // --- the server side, driven by the test
    void acceptConnect();  // handshake succeeds; texts queued while connecting go out
    void refuseConnect();  // handshake fails
    void deliver(const std::string& text);  // one whole text message to the client
    void deliverBinary(const std::string& bytes);
    void endByPeer();    // the server closes: reading ends quietly
    void failReceive();  // a read error: reading ends with a failure
    void failNextSend() { failSends = true; }
    void finishClose(bool ok);  // completes a close handshake the client started

    // --- what the client did
    std::string url;
    bool connectCalled = false;
    std::size_t maxMessageBytes = 0;
    std::vector<std::string> sent;     // texts written after the open, in order
    std::vector<std::string> waiting;  // texts queued while connecting
    bool closeRequested = false;
    uint16_t closeCode = 0;
    std::string closeReason;
    bool aborted = false;
    bool reading = false;  // the client still reads
    bool failSends = false;
    bool acceptOnConnect = false;  // answer the connect at once
    bool refuseOnConnect = false;
    // Called for every text written after the open: a scripted server answers here.
    std::function<void(FakeWebSocket&, const std::string&)> onSent;

    // --- WebSocket
    void connect(std::shared_ptr<WebSocketListener> listener, std::size_t maxBytes) override;
    void send(std::string text) override;
    CustomState state() const override { return state_; }
    void close(uint16_t code, std::string reason, std::function<void(bool)> done) override;
    void abort() override;

  private:
    void write(std::string text);
    std::shared_ptr<WebSocketListener> listener_;
    CustomState state_ = CustomState::CLOSED;
    std::function<void(bool)> closeDone_;
};

class FakeWebSocketFactory final : public WebSocketFactory {
  public:
    std::shared_ptr<WebSocket> create(const std::string& url) override;
    // The transports made so far, oldest first; last() is the newest (or null).
    std::vector<std::shared_ptr<FakeWebSocket>> created;
    std::shared_ptr<FakeWebSocket> last() const {
        return created.empty() ? nullptr : created.back();
    }
    // When set, every new transport answers its connect at once.
    bool autoAccept = false;
    bool autoRefuse = false;
    // Installed as onSent of every new transport.
    std::function<void(FakeWebSocket&, const std::string&)> onSent;
};

}  // namespace qv
