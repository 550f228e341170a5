/*
 * Keeps one WebSocket open to a push server and turns its JSON frames into token calls, message
 * calls or shown notifications. Under the lock a method picks the next state and raises the
 * generation; after unlocking, open() aborts the old socket and connects a new one whose listener
 * carries the new number. Listener calls come back with that number, and one that no longer
 * matches changes nothing. A lost channel only moves to Down: it stays closed until poll() finds
 * the pause over, or restart() or setAutoInitEnabled(true) reopens it.
 */
#include "platform/net/ChannelPushMessaging.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/BoundedJson.h"
#include "platform/net/WebSocketUrl.h"

namespace qv {

namespace {

using json = nlohmann::ordered_json;
constexpr std::size_t kMaxFrameBytes = 16 * 1024;  // a push channel carries small frames

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string textOf(const json& f, const char* key) {
    auto it = f.find(key);
    return it != f.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Shared by the service and the listener of its current channel; every member
// under `mutex`. Handlers, the notification area and the transport are called
// without it: the transport holds its own lock while it calls the listener.
struct ChannelPushMessaging::Core : std::enable_shared_from_this<Core> {
    // Idle is switched off or not yet started, Down waits for retryAtMs. poll() acts on Down and
    // Open and leaves Connecting to the listener's report.
    enum class Link { Idle, Connecting, Open, Down };

    std::shared_ptr<WebSocketFactory> sockets;
    std::string url;
    std::shared_ptr<LocalNotifications> notifications;
    Log& log;
    Options options;

    std::mutex mutex;
    std::vector<std::pair<TokenHandler, MessageHandler>> handlers;
    std::string token;
    bool enabled = false;
    bool foreground = true;
    Link link = Link::Idle;
    std::shared_ptr<WebSocket> socket;
    uint64_t generation = 0;  // which channel the listener calls belong to
    int64_t retryAtMs = 0;
    int64_t lastHeardMs = 0;
    bool outageLogged = false;

    Core(std::shared_ptr<WebSocketFactory> s, std::string u, std::shared_ptr<LocalNotifications> n,
         Log& l, Options o)
        : sockets(std::move(s)),
          url(std::move(u)),
          notifications(std::move(n)),
          log(l),
          options(std::move(o)) {
        // The clock is called with `mutex` held, so one that is passed in must not call back into
        // the service.
        if (!options.nowMs) options.nowMs = steadyMs;
    }

    // A channel to open: the caller, without the lock, runs open(gen, old).
    struct Reopen {
        uint64_t gen = 0;
        std::shared_ptr<WebSocket> old;
    };
    // Raising the generation cuts off the old channel's listener: with generation 4 open, the drop
    // makes it 5 and later calls carrying 4 are ignored. The caller aborts the returned socket
    // after unlocking; it is null when no channel was held.
    [[nodiscard]] std::shared_ptr<WebSocket> dropLocked() {
        ++generation;
        return std::move(socket);
    }
    // The drop comes first so that the returned number is the new one. Connecting is set under the
    // same lock, which keeps setAutoInitEnabled(true) or poll() from opening a second channel.
    [[nodiscard]] Reopen reopenLocked() {
        auto old = dropLocked();
        link = Link::Connecting;
        return {generation, std::move(old)};
    }
    // One channel can report its end twice, such as a failed send and then an ended receive. The
    // first report raises the generation, so the second returns null and does not move retryAtMs.
    // Down at 10000 ms with a pause of 2000 ms makes the retry due at 12000.
    [[nodiscard]] std::shared_ptr<WebSocket> downLocked(uint64_t gen) {
        if (gen != generation) return nullptr;
        link = Link::Down;
        retryAtMs = options.nowMs() + options.reconnectMs;
        return dropLocked();
    }
    void open(Reopen r);
    void onText(uint64_t gen, const std::string& text);
};

namespace {

// Holds the core weakly, because the core owns the socket and the socket is handed this listener;
// calls that come after the core is gone do nothing.
class ChannelListener final : public WebSocketListener {
  public:
    ChannelListener(std::weak_ptr<ChannelPushMessaging::Core> core, uint64_t gen)
        : core_(std::move(core)), gen_(gen) {}

    void onConnected(bool ok) override {
        auto core = core_.lock();
        if (!core) return;
        if (!ok) {
            bool first = false;
            {
                std::lock_guard lock(core->mutex);
                first = gen_ == core->generation && !core->outageLogged;
                if (first) core->outageLogged = true;
            }
            // Once per outage: it retries every few seconds.
            if (first) core->log.write("push channel: cannot connect");
            return down();
        }
        std::shared_ptr<WebSocket> socket;
        json hello = json::object();
        {
            std::lock_guard lock(core->mutex);
            if (gen_ != core->generation) return;
            core->link = ChannelPushMessaging::Core::Link::Open;
            core->outageLogged = false;
            core->lastHeardMs = core->options.nowMs();
            hello["type"] = "hello";
            hello["data"] = core->token;  // the token held before, so it stays the same
            socket = core->socket;
        }
        if (socket) socket->send(hello.dump());
    }
    bool onMessage(MessageKind kind, std::string bytes) override {
        auto core = core_.lock();
        if (!core) return false;
        if (kind == MessageKind::Text) core->onText(gen_, bytes);
        return true;
    }
    void onReceiveEnded(bool /*failed*/) override { down(); }
    void onSendFailed() override { down(); }

  private:
    void down() {
        auto core = core_.lock();
        if (!core) return;
        std::shared_ptr<WebSocket> old;
        {
            std::lock_guard lock(core->mutex);
            old = core->downLocked(gen_);
        }
        if (old) old->abort();
    }
    std::weak_ptr<ChannelPushMessaging::Core> core_;
    uint64_t gen_;
};

}  // namespace

void ChannelPushMessaging::Core::open(Reopen r) {
    if (r.old) r.old->abort();
    std::shared_ptr<WebSocket> s;
    try {
        s = sockets->create(url);
    } catch (const std::exception& e) {
        log.write(std::string("push channel: ") + e.what());
        std::lock_guard lock(mutex);
        (void)downLocked(r.gen);  // nothing was made: nothing to abort
        return;
    }
    {
        std::lock_guard lock(mutex);
        // A restart, a switch-off or the destructor may have raised the generation while create()
        // ran; the new socket is then released without being connected.
        if (r.gen != generation) return;  // dropped meanwhile
        // Stored before connect(), because onConnected() reads it to send the hello.
        socket = s;
    }
    s->connect(std::make_shared<ChannelListener>(weak_from_this(), r.gen), kMaxFrameBytes);
}

// Works in two steps: under the lock the frame updates the state and the handler list is copied,
// then the handlers or the notification area are called without it. A handler may therefore call
// addHandlers() or token() without deadlock.
void ChannelPushMessaging::Core::onText(uint64_t gen, const std::string& text) {
    const auto parsed = tryParseJson<json>(text);
    // Text that is not a JSON object does not count as heard, so it does not put off the silence
    // check in poll().
    if (!parsed || !parsed->is_object()) return;
    const json& f = *parsed;
    const std::string type = textOf(f, "type");
    std::vector<std::pair<TokenHandler, MessageHandler>> pairs;
    bool show = false;
    PushMessage message;
    std::string newToken;
    {
        std::lock_guard lock(mutex);
        if (gen != generation) return;
        lastHeardMs = options.nowMs();
        if (type == "token") {
            newToken = textOf(f, "data");
            if (newToken.empty() || newToken == token) return;
            token = newToken;
        } else if (type == "push") {
            auto data = f.find("data");
            if (data == f.end() || !data->is_object()) return;
            message = {textOf(*data, "title"), textOf(*data, "body")};
            // Decided under the lock: one push goes either to the notification area or to the
            // handlers, even if setForeground() is called meanwhile.
            show = !foreground;
        } else {
            return;  // "ping" and the unknown: heard, nothing to do
        }
        pairs = handlers;
    }
    log.write(newToken.empty() ? (show ? "push shown" : "push received") : "push token received");
    if (!newToken.empty()) {
        for (auto& [onToken, onMessage] : pairs)
            if (onToken) onToken(newToken);
    } else if (show) {
        if (notifications) notifications->show(message.title, message.body);
    } else {
        for (auto& [onToken, onMessage] : pairs)
            if (onMessage) onMessage(message);
    }
}

ChannelPushMessaging::ChannelPushMessaging(std::shared_ptr<WebSocketFactory> sockets,
                                           std::string url,
                                           std::shared_ptr<LocalNotifications> notifications,
                                           Log& log)
    : ChannelPushMessaging(std::move(sockets), std::move(url), std::move(notifications), log,
                           Options{}) {}

ChannelPushMessaging::ChannelPushMessaging(std::shared_ptr<WebSocketFactory> sockets,
                                           std::string url,
                                           std::shared_ptr<LocalNotifications> notifications,
                                           Log& log, Options options)
    : core_(std::make_shared<Core>(std::move(sockets), std::move(url), std::move(notifications),
                                   log, std::move(options))) {}

ChannelPushMessaging::~ChannelPushMessaging() {
    std::shared_ptr<WebSocket> old;
    {
        std::lock_guard lock(core_->mutex);
        core_->enabled = false;
        old = core_->dropLocked();
    }
    if (old) old->abort();
}

// Answers through `done` before returning: an empty string means a transport exists and the URL
// parses, otherwise it holds the reason.
void ChannelPushMessaging::checkDependencies(CheckDone done) {
    std::string error;
    if (!core_->sockets) error = "no network transport";
    try {
        if (error.empty()) WebSocketUrl::parse(core_->url);
    } catch (const std::exception& e) {
        error = e.what();
    }
    done(error);
}

void ChannelPushMessaging::addHandlers(TokenHandler onToken, MessageHandler onMessage) {
    std::string known;
    {
        // Registering and reading the token under one lock leaves no gap: a token already held is
        // passed on below, on the caller's thread, and a later one finds the handler in the list.
        std::lock_guard lock(core_->mutex);
        core_->handlers.emplace_back(onToken, std::move(onMessage));
        known = core_->token;
    }
    if (!known.empty() && onToken) onToken(known);
}

void ChannelPushMessaging::setAutoInitEnabled(bool on) {
    std::optional<Core::Reopen> reopen;
    std::shared_ptr<WebSocket> old;
    {
        std::lock_guard lock(core_->mutex);
        core_->enabled = on;
        if (!on) {
            old = core_->dropLocked();
            core_->link = Core::Link::Idle;
        } else if (core_->link != Core::Link::Open && core_->link != Core::Link::Connecting) {
            // From Down this reopens at once, without waiting for retryAtMs.
            reopen = core_->reopenLocked();
        }
    }
    if (old) old->abort();
    if (reopen) core_->open(std::move(*reopen));
}

void ChannelPushMessaging::restart() {
    std::optional<Core::Reopen> reopen;
    {
        std::lock_guard lock(core_->mutex);
        // An open channel is replaced too; the token stays in the core, so the new hello offers it
        // again.
        if (core_->enabled) reopen = core_->reopenLocked();
    }
    if (reopen) core_->open(std::move(*reopen));
}

void ChannelPushMessaging::setForeground(bool foreground) {
    std::lock_guard lock(core_->mutex);
    core_->foreground = foreground;
}

void ChannelPushMessaging::notificationsCleared() {
    std::shared_ptr<WebSocket> socket;
    {
        std::lock_guard lock(core_->mutex);
        // With no open channel the notice is dropped, not kept for later.
        if (core_->link == Core::Link::Open) socket = core_->socket;
    }
    if (socket) socket->send(R"({"type":"cleared"})");
}

void ChannelPushMessaging::poll() {
    std::optional<Core::Reopen> reopen;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->enabled) return;
        const int64_t now = core_->options.nowMs();
        if (core_->link == Core::Link::Down && now >= core_->retryAtMs) {
            reopen = core_->reopenLocked();
        } else if (core_->link == Core::Link::Open && core_->options.silenceMs > 0 &&
                   now - core_->lastHeardMs > core_->options.silenceMs) {
            core_->log.write("push channel: silent, reconnecting");
            reopen = core_->reopenLocked();
        }
    }
    if (reopen) core_->open(std::move(*reopen));
}

std::string ChannelPushMessaging::token() const {
    std::lock_guard lock(core_->mutex);
    return core_->token;
}

}  // namespace qv
