#include "server_link/WsClient.h"

#include <mutex>

namespace qv {

// What the I/O thread writes: kept alive by both sides until the last I/O ends.
struct WsClient::Shared : WebSocketListener, std::enable_shared_from_this<Shared> {
    std::atomic<CustomState> isOpened{CustomState::CLOSED};
    TextQueue receiveQueue{kMaxQueuedBytes};
    std::atomic<InputRefusal> refusal{InputRefusal::None};
    std::atomic<bool> destroyed{false};
    Executor executor;
    std::mutex doneMutex;
    ConnectDone connectDone;

    void onConnected(bool ok) override {
        isOpened.store(ok ? CustomState::OPENED : CustomState::CLOSED);
        ConnectDone done;
        {
            std::lock_guard lock(doneMutex);
            done.swap(connectDone);
        }
        if (!done) return;
        std::exception_ptr error = ok ? nullptr : std::make_exception_ptr(WsConnectError());
        auto task = [self = shared_from_this(), done = std::move(done), error] {
            if (!self->destroyed.load()) done(error);
        };
        if (executor)
            executor(std::move(task));
        else
            task();
    }

    // An empty text, or anything but text, ends reading quietly: the state
    // stays OPENED and the response time-out of the server connection notices.
    bool onMessage(MessageKind kind, std::string bytes) override {
        if (kind != MessageKind::Text || bytes.empty()) return false;
        if (receiveQueue.push(std::move(bytes))) {
            // Wakes the main loop, which takes the text in its next frame.
            if (executor) executor([] {});
            return true;
        }
        // The main thread is far behind (or the server floods): end the link
        // as a failure rather than hold more; it reconnects with back-off.
        refusal.store(InputRefusal::QueueFull);
        isOpened.store(CustomState::CLOSED);
        return false;
    }

    void onMessageTooLarge() override { refusal.store(InputRefusal::TooLarge); }

    // A close frame or the end of the stream ends the connection as surely as
    // a read error: servers close politely on every deploy, and a link left
    // "open" would swallow every later send without a signal.
    void onReceiveEnded(bool /*failed*/) override { isOpened.store(CustomState::CLOSED); }

    // A link that can no longer send is closed: otherwise heartbeats would keep
    // it "open" while every request is lost.
    void onSendFailed() override { isOpened.store(CustomState::CLOSED); }
};

WsClient::WsClient(std::shared_ptr<WebSocketFactory> factory, const std::string& serverURL,
                   Executor mainThread)
    : factory_(std::move(factory)),
      savedServerURL_(serverURL),
      shared_(std::make_shared<Shared>()) {
    if (!factory_) throw std::invalid_argument("no WebSocket factory");
    ws = factory_->create(serverURL);
    shared_->executor = std::move(mainThread);
}

WsClient::~WsClient() {
    destroy();
}

void WsClient::Connect(ConnectDone done) {
    if (connectCalled_) throw std::logic_error("WsClient connects once");
    connectCalled_ = true;
    shared_->isOpened.store(CustomState::CONNECTING);
    {
        std::lock_guard lock(shared_->doneMutex);
        shared_->connectDone = std::move(done);
    }
    if (!ws) {
        shared_->onConnected(false);
        return;
    }
    ws->connect(shared_, MAXREADSIZE);
}

CustomState WsClient::getState() const {
    return shared_->isOpened.load();
}

bool WsClient::IsConnecting() const {
    return ws && ws->state() == CustomState::CONNECTING;
}

bool WsClient::IsConnectionOpen() const {
    return ws && ws->state() == CustomState::OPENED;
}

void WsClient::Send(const std::string& message) {
    if (ws) ws->send(message);
}

void WsClient::Close(const std::string& reason) {
    if (!ws) return;
    if (ws->state() == CustomState::CLOSED) {
        shared_->isOpened.store(CustomState::CLOSED);
    } else {
        ws->close(1000, reason, [shared = shared_](bool ok) {
            if (ok) shared->isOpened.store(CustomState::CLOSED);
        });
    }
    ws.reset();  // the transport lives on until its close handshake ends
}

void WsClient::destroy() {
    shared_->destroyed.store(true);
    if (ws) {
        ws->abort();
        ws.reset();
    }
}

TextQueue& WsClient::receiveQueue() {
    return shared_->receiveQueue;
}

WsClient::InputRefusal WsClient::inputRefusal() const {
    return shared_->refusal.load();
}

}  // namespace qv
