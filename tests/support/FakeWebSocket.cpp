/*
 * Imitates a connection without any network: the test's calls change the state and reach the
 * client through its listener, while the client's calls are recorded for the test. Texts sent
 * during the connect wait for acceptConnect; later ones go straight to write, which hands them to
 * onSent. Callbacks run inside the call that causes them, so they may re-enter the socket.
 */
#include "tests/support/FakeWebSocket.h"

#include <stdexcept>

#include "platform/net/WebSocketUrl.h"

namespace qv {

void FakeWebSocket::connect(std::shared_ptr<WebSocketListener> listener, std::size_t maxBytes) {
    connectCalled = true;
    maxMessageBytes = maxBytes;
    listener_ = std::move(listener);
    state_ = CustomState::CONNECTING;
    // State and listener must be set by now, since both answers throw unless connecting. With
    // neither flag set, the socket stays connecting until the test answers.
    if (acceptOnConnect)
        acceptConnect();
    else if (refuseOnConnect)
        refuseConnect();
}

void FakeWebSocket::acceptConnect() {
    if (state_ != CustomState::CONNECTING) throw std::logic_error("not connecting");
    state_ = CustomState::OPENED;
    reading = true;
    // The local copy keeps the listener alive if its callback calls abort(), which drops
    // listener_.
    if (auto l = listener_) l->onConnected(true);
    auto queued = std::move(waiting);
    waiting.clear();
    for (auto& t : queued) write(std::move(t));
}

void FakeWebSocket::refuseConnect() {
    if (state_ != CustomState::CONNECTING) throw std::logic_error("not connecting");
    state_ = CustomState::CLOSED;
    waiting.clear();
    if (auto l = listener_) l->onConnected(false);
}

void FakeWebSocket::deliver(const std::string& text) {
    if (!reading || !listener_) return;
    // A text of exactly maxMessageBytes still passes; one byte more ends the link.
    if (text.size() > maxMessageBytes) {  // as the real transport: the link ends
        state_ = CustomState::CLOSED;
        reading = false;
        listener_->onMessageTooLarge();
        listener_->onReceiveEnded(true);
        return;
    }
    if (auto l = listener_; !l->onMessage(MessageKind::Text, text)) reading = false;
}

void FakeWebSocket::deliverBinary(const std::string& bytes) {
    if (!reading || !listener_) return;
    if (auto l = listener_; !l->onMessage(MessageKind::Binary, bytes)) reading = false;
}

void FakeWebSocket::endByPeer() {
    state_ = CustomState::CLOSED;
    // The listener hears of an end once: after reading has stopped, only the state changes.
    if (!reading) return;
    reading = false;
    if (auto l = listener_) l->onReceiveEnded(false);
}

void FakeWebSocket::failReceive() {
    state_ = CustomState::CLOSED;
    if (!reading) return;
    reading = false;
    if (auto l = listener_) l->onReceiveEnded(true);
}

void FakeWebSocket::send(std::string text) {
    if (aborted || closeRequested) return;
    if (state_ == CustomState::CONNECTING) {
        waiting.push_back(std::move(text));
        return;
    }
    if (state_ == CustomState::OPENED) write(std::move(text));
}

void FakeWebSocket::write(std::string text) {
    if (failSends) {
        state_ = CustomState::CLOSED;
        reading = false;
        if (auto l = listener_) l->onSendFailed();
        return;
    }
    // Recorded before onSent runs, so a scripted server already finds the text in sent.
    sent.push_back(text);
    if (onSent) onSent(*this, text);
}

// Only notes the request; state and reading stay as they are until finishClose.
void FakeWebSocket::close(uint16_t code, std::string reason, std::function<void(bool)> done) {
    closeRequested = true;
    closeCode = code;
    closeReason = std::move(reason);
    closeDone_ = std::move(done);
}

void FakeWebSocket::finishClose(bool ok) {
    state_ = CustomState::CLOSED;
    reading = false;
    if (auto done = std::move(closeDone_)) done(ok);
    closeDone_ = nullptr;
}

void FakeWebSocket::abort() {
    aborted = true;
    reading = false;
    waiting.clear();
    listener_.reset();
    if (!closeRequested) state_ = CustomState::CLOSED;
}

std::shared_ptr<WebSocket> FakeWebSocketFactory::create(const std::string& url) {
    WebSocketUrl::parse(url);  // the same refusal as the real transport
    auto socket = std::make_shared<FakeWebSocket>(url);
    // Settings are copied now, so changing the factory later affects only newer transports.
    socket->onSent = onSent;
    created.push_back(socket);
    socket->acceptOnConnect = autoAccept;
    socket->refuseOnConnect = autoRefuse;
    return socket;
}

}  // namespace qv
