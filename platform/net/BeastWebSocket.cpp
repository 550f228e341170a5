// The one app translation unit that includes Beast (slow to compile: keep it so).
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/WebSocketUrl.h"

namespace qv {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

class BeastSocket;

// The I/O context and its single thread, shared by the factory and its sockets. The work guard
// keeps run() from returning while nothing is pending. thread is declared after io and work
// because it starts running io as soon as it is built. live holds weak references, so the list
// keeps no socket alive.
struct BeastWebSocketFactory::Core {
    net::io_context io{1};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work{io.get_executor()};
    std::thread thread;
    std::mutex liveMutex;
    std::vector<std::weak_ptr<BeastSocket>> live;

    Core() : thread([this] { io.run(); }) {}
    ~Core() { join(); }
    // Runs from shutdown() and again from the destructor; by then the thread is no longer joinable
    // and the call returns early.
    void join() {
        work.reset();
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // last owner dropped by a handler: the thread ends by itself
        else
            thread.join();
    }
    void shutdown();
};

// One client connection. The public methods may be called from any thread: they post their work to
// the strand, where the connection state lives without a lock. Handlers hold a shared_ptr to the
// socket, so it outlives its pending operations and must itself be owned by a shared_ptr, as in
// create().
class BeastSocket final : public WebSocket, public std::enable_shared_from_this<BeastSocket> {
  public:
    BeastSocket(std::shared_ptr<BeastWebSocketFactory::Core> core, WebSocketUrl url,
                BeastWebSocketFactory::Options options)
        : core_(std::move(core)),
          strand_(net::make_strand(core_->io)),
          resolver_(strand_),
          ws_(strand_),
          connectTimer_(strand_),
          url_(std::move(url)),
          options_(options) {}

    void connect(std::shared_ptr<WebSocketListener> listener,
                 std::size_t maxMessageBytes) override {
        {
            std::lock_guard lock(listenerMutex_);
            listener_ = std::move(listener);
        }
        // Set before posting: done afterwards, it could overwrite the result of an attempt that
        // had already ended.
        state_.store(CustomState::CONNECTING);
        net::post(strand_, [self = shared_from_this(), maxMessageBytes] {
            self->startConnect(maxMessageBytes);
        });
    }

    void send(std::string text) override {
        net::post(strand_, [self = shared_from_this(), text = std::move(text)]() mutable {
            self->queueText(std::move(text));
        });
    }

    CustomState state() const override { return state_.load(); }

    void close(uint16_t code, std::string reason, std::function<void(bool)> done) override {
        net::post(strand_, [self = shared_from_this(), code, reason = std::move(reason),
                            done = std::move(done)]() mutable {
            self->startClose(code, std::move(reason), std::move(done));
        });
    }

    // The listener is released before anything is posted, so no new call to it starts once abort()
    // returns. From another thread this waits for a call in progress, so the caller must not hold
    // a lock that the listener needs.
    void abort() override {
        {
            std::lock_guard lock(listenerMutex_);
            listener_.reset();
        }
        net::post(strand_, [self = shared_from_this()] { self->stopNow(false); });
    }

    // Factory shutdown: cancel everything, the close handshake included.
    void forceStop() {
        {
            std::lock_guard lock(listenerMutex_);
            listener_.reset();
        }
        net::post(strand_, [self = shared_from_this()] { self->stopNow(true); });
    }

  private:
    // --- listener calls (I/O thread); a recursive lock lets a listener abort from inside
    template <class F>
    void notify(F&& f) {
        std::lock_guard lock(listenerMutex_);
        // A listener that aborts from inside its own call resets listener_; this copy keeps it
        // alive until the call returns.
        auto keep = listener_;
        if (keep) f(*keep);
    }

    // --- connect
    void startConnect(std::size_t maxMessageBytes) {
        if (aborted_ || closing_) {
            connectDone_ = true;
            state_.store(CustomState::CLOSED);
            notify([](WebSocketListener& l) { l.onConnected(false); });
            return;
        }
        connectStarted_ = true;
        maxBytes_ = maxMessageBytes;
        connectTimer_.expires_after(std::chrono::milliseconds(options_.connectTimeoutMs));
        // One limit covers resolving, connecting and the upgrade together. connectDone_ is checked
        // as well as ec because the timer may already have expired, with its handler queued, when
        // it is cancelled.
        connectTimer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->connectDone_) return;
            self->resolver_.cancel();
            beast::get_lowest_layer(self->ws_).close();  // the pending step fails
        });
        resolver_.async_resolve(
            url_.host, url_.port,
            [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                if (ec) return self->connectFailed();
                beast::get_lowest_layer(self->ws_).async_connect(
                    results, [self](beast::error_code ec2, const tcp::endpoint&) {
                        if (ec2) return self->connectFailed();
                        self->upgrade();
                    });
            });
    }

    void upgrade() {
        // stopNow() may have run while the connect result was queued, so even a successful step is
        // checked.
        if (aborted_ || connectDone_) return connectFailed();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::milliseconds(options_.connectTimeoutMs);
        // No idle limit and no automatic pings: silence alone does not end the connection.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        ws_.read_message_max(maxBytes_);
        ws_.auto_fragment(false);
        ws_.async_handshake(url_.host + ":" + url_.port, url_.target,
                            [self = shared_from_this()](beast::error_code ec) {
                                if (ec) return self->connectFailed();
                                self->opened();
                            });
    }

    void opened() {
        if (aborted_ || connectDone_) return connectFailed();
        connectDone_ = true;
        connectTimer_.cancel();
        // From here on the handshake time-out bounds only a close handshake.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = std::chrono::milliseconds(options_.closeTimeoutMs);
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws_.set_option(timeouts);
        isOpen_ = true;
        state_.store(CustomState::OPENED);
        // The listener is told before the first read starts, so onConnected(true) precedes any
        // onMessage. writeNext() then sends texts queued while connecting.
        notify([](WebSocketListener& l) { l.onConnected(true); });
        readSome();
        writeNext();
    }

    // Ends a failed attempt from whichever step noticed it. Several paths can lead here, so first
    // lets onConnected(false) go out once. A close() that arrived while connecting is answered
    // here, with true, because no connection remains.
    void connectFailed() {
        if (connectDone_ && isOpen_) return;  // already open: a late error from a cancelled step
        const bool first = !connectDone_;
        connectDone_ = true;
        connectTimer_.cancel();
        state_.store(CustomState::CLOSED);
        outbox_.clear();
        beast::get_lowest_layer(ws_).close();
        if (first) notify([](WebSocketListener& l) { l.onConnected(false); });
        if (closeDone_) finishClose(true);
    }

    // --- reading whole messages in 4096-byte steps
    void readSome() {
        ws_.async_read_some(net::buffer(chunk_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                self->onRead(ec, n);
                            });
    }

    // Handles one chunk: a 10000-byte message takes at least three reads, gathered in message_
    // until is_message_done(). The listener then gets it whole, and its return value decides
    // whether reading goes on; after false nothing starts another read.
    void onRead(beast::error_code ec, std::size_t n) {
        if (aborted_) return;
        if (ec) {
            // error::closed means a proper WebSocket close, reported as onReceiveEnded(false);
            // other errors give true.
            const bool quiet = ec == websocket::error::closed;
            // During our own close the socket is left to beginCloseHandshake(), whose async_close
            // may still need it.
            if (!closing_) dropConnection();
            if (ec == websocket::error::message_too_big)
                notify([](WebSocketListener& l) { l.onMessageTooLarge(); });
            notify([quiet](WebSocketListener& l) { l.onReceiveEnded(!quiet); });
            return;
        }
        message_.append(chunk_.data(), n);
        if (message_.size() > maxBytes_) {  // read_message_max normally stops it first
            message_.clear();
            dropConnection();
            notify([](WebSocketListener& l) {
                l.onMessageTooLarge();
                l.onReceiveEnded(true);
            });
            return;
        }
        if (!ws_.is_message_done()) return readSome();
        const MessageKind kind = ws_.got_text() ? MessageKind::Text : MessageKind::Binary;
        std::string whole;
        whole.swap(message_);
        bool more = false;
        notify([&](WebSocketListener& l) { more = l.onMessage(kind, std::move(whole)); });
        if (more) readSome();
    }

    // --- writing, one whole text message at a time, in order
    void queueText(std::string text) {
        // Texts are accepted before the connection opens and wait in outbox_. After a failure, a
        // drop or a close request they are discarded without a call to the listener.
        if (aborted_ || closing_ || (connectDone_ && !isOpen_)) return;
        outbox_.push_back(std::move(text));
        writeNext();
    }

    void writeNext() {
        // Beast allows one text or binary write at a time on a stream, which writing_ enforces.
        // The buffer points into the front string, so onWritten() pops it, not this method.
        if (!isOpen_ || writing_ || outbox_.empty()) return;
        writing_ = true;
        ws_.text(true);
        ws_.async_write(net::buffer(outbox_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            self->onWritten(ec);
                        });
    }

    void onWritten(beast::error_code ec) {
        writing_ = false;
        if (!outbox_.empty()) outbox_.pop_front();
        if (aborted_) return;
        if (ec) {
            if (!closing_) dropConnection();
            notify([](WebSocketListener& l) { l.onSendFailed(); });
            if (closeDone_) finishClose(false);
            return;
        }
        if (closing_) return beginCloseHandshake();
        writeNext();
    }

    // --- closing
    void startClose(uint16_t code, std::string reason, std::function<void(bool)> done) {
        if (closing_) {  // a second close: answer at once
            if (done) done(state_.load() == CustomState::CLOSED);
            return;
        }
        closing_ = true;
        closeDone_ = std::move(done);
        // A control frame holds 125 bytes, two of them the close code, which leaves 123 for the
        // reason.
        if (reason.size() > 123) reason.resize(123);  // what a close frame can carry
        closeReason_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
        // The answer depends on the phase: true at once if no connection was started or it is
        // already gone, from connectFailed() while connecting, otherwise from the handshake's
        // result. done runs on the I/O thread, outside the listener lock.
        if (!connectStarted_) return finishClose(true);
        if (!connectDone_) {  // still connecting: give up the attempt
            resolver_.cancel();
            beast::get_lowest_layer(ws_).close();
            return;  // connectFailed() answers the close
        }
        if (!isOpen_) return finishClose(true);
        // Texts not yet written are dropped; one in flight finishes first.
        if (writing_) {
            while (outbox_.size() > 1) outbox_.pop_back();
            return;
        }
        outbox_.clear();
        beginCloseHandshake();
    }

    void beginCloseHandshake() {
        if (!isOpen_) return finishClose(false);
        ws_.async_close(closeReason_, [self = shared_from_this()](beast::error_code ec) {
            // Dropped first, so state() is already CLOSED when done runs.
            self->dropConnection();
            self->finishClose(!ec);
        });
    }

    void finishClose(bool ok) {
        // Moved out first, so done is called once even if another path gets here later.
        auto done = std::move(closeDone_);
        closeDone_ = nullptr;
        if (done) done(ok);
    }

    // Marks the socket closed and cuts the TCP connection, which makes pending operations complete
    // with an error. A shutdown error is ignored because the peer may already be gone.
    void dropConnection() {
        isOpen_ = false;
        outbox_.clear();
        state_.store(CustomState::CLOSED);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close();
    }

    // Serves abort() and forceStop(). Setting connectDone_ before cancelling keeps late handlers
    // of a connection attempt from going on to the next step. With evenClosing, a waiting close()
    // is answered with false.
    void stopNow(bool evenClosing) {
        aborted_ = true;
        outbox_.clear();
        if (closing_ && !evenClosing && isOpen_) return;  // let the close handshake finish
        connectDone_ = true;
        connectTimer_.cancel();
        resolver_.cancel();
        dropConnection();
        if (evenClosing) finishClose(false);
    }

    // Declared first, so it is destroyed last: the strand, resolver, stream and timer below need
    // its io_context until they are gone.
    std::shared_ptr<BeastWebSocketFactory::Core> core_;
    // The resolver, stream and timer are built on this strand, so their completion handlers never
    // overlap with each other or the posted work.
    net::strand<net::io_context::executor_type> strand_;
    tcp::resolver resolver_;
    websocket::stream<beast::tcp_stream> ws_;
    net::steady_timer connectTimer_;
    WebSocketUrl url_;
    BeastWebSocketFactory::Options options_;
    std::atomic<CustomState> state_{CustomState::CLOSED};

    std::recursive_mutex listenerMutex_;
    std::shared_ptr<WebSocketListener> listener_;

    // Strand only.
    std::size_t maxBytes_ = 1 << 20;
    std::array<char, 4096> chunk_{};
    std::string message_;
    std::deque<std::string> outbox_;
    bool writing_ = false;
    bool connectStarted_ = false;
    // Together with isOpen_ this gives the phase: both false means not yet connected, both true
    // means open, and true with isOpen_ false means the attempt failed or the connection ended.
    bool connectDone_ = false;
    bool isOpen_ = false;
    bool closing_ = false;
    bool aborted_ = false;
    websocket::close_reason closeReason_;
    std::function<void(bool)> closeDone_;
};

// Stops each socket still alive, then ends the thread. Strong references are taken under the lock
// so that no socket vanishes before forceStop() reaches it.
void BeastWebSocketFactory::Core::shutdown() {
    std::vector<std::shared_ptr<BeastSocket>> sockets;
    {
        std::lock_guard lock(liveMutex);
        for (auto& weak : live)
            if (auto s = weak.lock()) sockets.push_back(std::move(s));
        live.clear();
    }
    for (auto& s : sockets) s->forceStop();
    sockets.clear();
    join();  // run() returns once the cancelled operations have completed
}

BeastWebSocketFactory::BeastWebSocketFactory() : BeastWebSocketFactory(Options{}) {}

BeastWebSocketFactory::BeastWebSocketFactory(Options options)
    : options_(options), core_(std::make_shared<Core>()) {}

BeastWebSocketFactory::~BeastWebSocketFactory() {
    core_->shutdown();
}

std::shared_ptr<WebSocket> BeastWebSocketFactory::create(const std::string& url) {
    auto socket = std::make_shared<BeastSocket>(core_, WebSocketUrl::parse(url), options_);
    std::lock_guard lock(core_->liveMutex);
    // Drops entries of sockets already gone, so the list does not grow with each new connection.
    std::erase_if(core_->live, [](const std::weak_ptr<BeastSocket>& w) { return w.expired(); });
    core_->live.push_back(socket);
    return socket;
}

}  // namespace qv
