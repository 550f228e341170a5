// The server's sockets: the one devserver translation unit that includes Beast.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "devserver/DevServer.h"
#include "devserver/MessageServer.h"
#include "devserver/PushService.h"
#include "devserver/SharedDelivery.h"
#include "devserver/Store.h"
#include "devserver/StoreLocation.h"
#include "devserver/WalletServer.h"
#include "devserver/WalletStore.h"
#include "devserver/WireChecks.h"
#include "platform/text/PercentCodec.h"

namespace qv::devserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kMaxFrameBytes = 1 << 20;
// Requests of one connection read and not yet handled: it reads on while
// fewer than this many, of fewer bytes than this in all, wait.
constexpr std::size_t kRequestsInFlight = 8;
constexpr std::size_t kBytesInFlight = 64 * 1024;
const std::string kWebSocketPrefix = "/websocket/";
const std::string kPushChannelPath = "/push";

// Query values as the app sends them: "%XX" escapes decoded, all else literal.
std::map<std::string, std::string> parseQuery(std::string_view query) {
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto eq = pair.find('=');
        const std::string key(pair.substr(0, eq));
        std::string value;
        if (eq != std::string_view::npos)
            value = percentDecode(pair.substr(eq + 1), PercentTable::QueryValue);
        out.emplace(key, value);
    }
    return out;
}

}  // namespace

class WsSession;

struct DevServer::Impl {
    DevServerOptions options;
    std::unique_ptr<Store> store;
    std::optional<ServiceAccount> service;
    std::optional<MessageServer> logic;
    // The wallet's ledger and push registrations (walletStore->pushTokens).
    std::unique_ptr<WalletStore> walletStore;
    std::optional<WalletServer> wallet;
    std::optional<PushService> push;
    std::multimap<std::string, std::weak_ptr<WsSession>> sessions;  // by address
    std::multimap<std::string, std::weak_ptr<WsSession>> channels;  // push channels by token
    std::mutex logMutex;
    // Sockets run on a pool of I/O threads, each connection on its own strand;
    // the protocol cores, their stores and the two maps above are reached
    // under this one lock.
    std::mutex logicMutex;
    // Texts received and not yet handled. The thread that finds no batch
    // running handles everything queued in one store transaction, and only
    // after its commit sends the answers: many notes per commit, none
    // acknowledged before it is durable.
    struct Request {
        std::shared_ptr<WsSession> from;
        std::string text;                  // of a push channel
        MessageServer::ParsedText parsed;  // of a message connection
    };
    std::mutex queueMutex;
    std::vector<Request> pending;
    bool draining = false;
    void submit(Request request);
    void runBatch(std::vector<Request>& batch);
    struct Outgoing {
        std::shared_ptr<WsSession> to;
        std::vector<std::string> frames;
        int handled = 0;  // requests of that connection in the batch
    };

    // Batches committed, with their answers and pushes, until a sync of the
    // store makes them durable: one sync covers every batch committed before
    // it, while the logic goes on with the next batch.
    std::mutex syncMutex;
    std::condition_variable syncWanted;
    std::vector<std::vector<Outgoing>> unsynced;  // in batch order
    bool syncerStops = false;
    std::thread syncer;
    void syncAndSend();

    net::io_context io;
    // Synced batches hand their answers and pushes to it, in batch order.
    net::strand<net::io_context::executor_type> deliveries{net::make_strand(io)};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> heartbeat;
    std::vector<std::thread> threads;
    uint16_t boundPort = 0;
    bool running = false;

    void log(const std::string& line) {
        if (!options.logToStderr) return;
        std::lock_guard lock(logMutex);
        std::cerr << "devserver: " << line << "\n";
    }
    void accept();
    void scheduleHeartbeat();
    void pingAll();
    void deliver(const std::vector<Delivery>& out, WsSession* caller);
    // Instances sharing the store hold connections too: what is for an
    // address or a channel goes to them as well (with the open transaction).
    void share(const std::vector<Delivery>& out);
    bool shared = false;  // the store has other instances (Store::publishedSocket)
    std::vector<Delivery> sweep();
    // Waits for what other instances share and delivers it here.
    std::thread listener;
    int wakeListener[2] = {-1, -1};  // a pipe: written to stop the listener
    void listen();
    // HTTP requests go by path prefix: the handler gets what follows the prefix.
    using HttpHandler = void (Impl::*)(std::string_view rest, std::string_view query,
                                       const http::request<http::string_body>& req,
                                       http::response<http::string_body>& res);
    std::vector<std::pair<std::string, HttpHandler>> routes;
    std::vector<Delivery> channelText(WsSession& channel, const std::string& text);
    void handleHttp(http::request<http::string_body>& req, http::response<http::string_body>& res);
    void clearFcmToken(std::string_view rest, std::string_view query,
                       const http::request<http::string_body>& req,
                       http::response<http::string_body>& res);
    void walletRequest(std::string_view rest, std::string_view query,
                       const http::request<http::string_body>& req,
                       http::response<http::string_body>& res);

    // Runs f holding the lock over the logic, the stores and the sessions, as
    // the connection handlers do.
    template <class F>
    auto withLogicLock(F f) {
        std::lock_guard lock(logicMutex);
        return f();
    }
};

// A message connection of an address, or (channel) a device's push channel,
// which is known by its token once it said hello.
class WsSession : public std::enable_shared_from_this<WsSession> {
  public:
    WsSession(DevServer::Impl& server, tcp::socket socket, std::string address, bool channel)
        : server_(server),
          ws_(std::move(socket)),
          address_(std::move(address)),
          channel_(channel) {}

    const std::string& address() const { return address_; }
    bool channel() const { return channel_; }
    const std::string& token() const { return token_; }
    void setToken(std::string token) { token_ = std::move(token); }

    void run(http::request<http::string_body> req) {
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true));
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(kMaxFrameBytes);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            self->opened_ = true;
            if (self->channel_) {
                self->server_.log("push channel opened");
            } else {
                std::lock_guard lock(self->server_.logicMutex);
                self->server_.sessions.emplace(self->address_, self);
                self->server_.log("connection opened");
                try {
                    self->server_.deliver(self->server_.logic->onOpen(self->address_), self.get());
                } catch (const std::exception& e) {
                    // The store is out of reach: the connection stays, its
                    // pushes are settled another time.
                    self->server_.log(std::string("open failed: ") + e.what());
                }
            }
            self->read();
        });
    }

    // From any thread: the frame is queued on this connection's strand.
    void send(std::string frame) {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), frame = std::move(frame)]() mutable {
                      self->queue(std::move(frame));
                  });
    }

    // From any thread: the frames are queued on this connection's strand,
    // with the number of its requests they answer (handled), so that it
    // reads on if it had stopped.
    void send(std::vector<std::string> frames, int handled) {
        if (frames.empty() && !handled) return;
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), frames = std::move(frames), handled]() mutable {
                      for (auto& f : frames) self->queue(std::move(f));
                      auto& waiting = self->unhandled_;
                      const auto done =
                          waiting.begin() + std::min<std::ptrdiff_t>(handled, std::ssize(waiting));
                      for (auto it = waiting.begin(); it != done; ++it)
                          self->unhandledBytes_ -= *it;
                      waiting.erase(waiting.begin(), done);
                      if (handled && !self->reading_ && self->readsOn()) self->read();
                  });
    }

    // Only once the I/O threads are gone (stop), or on this connection's strand.
    void drop() {
        closed_ = true;
        beast::get_lowest_layer(ws_).close();
    }

  private:
    void queue(std::string frame) {
        if (closed_) return;
        // A peer that sends requests but never reads would grow the outbox
        // without end; it is cut off instead.
        if (outboxBytes_ + frame.size() > server_.options.maxOutboxBytes) {
            server_.log("connection closed: more than " +
                        std::to_string(server_.options.maxOutboxBytes) +
                        " bytes waiting for a peer that does not read");
            return drop();
        }
        outboxBytes_ += frame.size();
        outbox_.push_back(std::move(frame));
        if (outbox_.size() == 1) writeNext();
    }

    void read() {
        if (closed_) return;
        reading_ = true;
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->reading_ = false;
            if (ec) return self->ended();
            if (!self->ws_.got_text()) {
                self->buffer_.clear();
                return self->read();
            }
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.clear();
            // A few requests may wait to be handled, so that a connection's
            // notes share batches; past that it reads on once one is handled
            // (send): a peer that floods the server queues a few requests
            // (at most 64 KiB of them, or one larger), not many.
            self->unhandled_.push_back(text.size());
            self->unhandledBytes_ += text.size();
            if (self->readsOn()) self->read();
            if (self->channel_)
                self->server_.submit({self, std::move(text), {}});
            else
                self->server_.submit({self, {}, MessageServer::parse(text, self->address_)});
        });
    }

    void writeNext() {
        ws_.text(true);
        ws_.async_write(net::buffer(outbox_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) return self->ended();
                            self->outboxBytes_ -= self->outbox_.front().size();
                            self->outbox_.pop_front();
                            if (!self->outbox_.empty()) self->writeNext();
                        });
    }

    void ended() {
        if (unregistered_) return;
        unregistered_ = true;
        closed_ = true;
        outbox_.clear();
        outboxBytes_ = 0;
        if (!opened_) return;
        std::unique_lock lock(server_.logicMutex);
        const std::string& key = channel_ ? token_ : address_;
        auto& all = channel_ ? server_.channels : server_.sessions;
        for (auto it = all.lower_bound(key); it != all.end() && it->first == key; ++it)
            if (it->second.lock().get() == this) {
                all.erase(it);
                break;
            }
        try {
            if (!channel_)
                server_.logic->onClose(address_);
            else if (!token_.empty())
                server_.push->onChannelClosed(token_);
        } catch (const std::exception& e) {
            server_.log(std::string("close failed: ") + e.what());
        }
        lock.unlock();
        // The app says why it closes ("Sign Out"); only printable ASCII is logged.
        std::string reason;
        for (char c : std::string_view(ws_.reason().reason.data(), ws_.reason().reason.size()))
            if (c >= 0x20 && c < 0x7f) reason += c;
        const std::string closed = channel_ ? "push channel closed" : "connection closed";
        server_.log(reason.empty() ? closed : closed + ": " + reason);
    }

    DevServer::Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string address_;
    bool channel_ = false;
    std::string token_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    std::size_t outboxBytes_ = 0;
    bool readsOn() const {
        return unhandled_.size() < kRequestsInFlight && unhandledBytes_ < kBytesInFlight;
    }
    std::vector<std::size_t> unhandled_;  // sizes of the requests read and not yet answered
    std::size_t unhandledBytes_ = 0;
    bool reading_ = false;  // a read is under way
    bool opened_ = false;
    bool closed_ = false;
    bool unregistered_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(DevServer::Impl& server, tcp::socket socket)
        : server_(server), stream_(std::move(socket)) {}

    void run() {
        parser_.emplace();
        parser_->body_limit(64 * 1024);
        parser_->header_limit(16 * 1024);
        stream_.expires_after(std::chrono::seconds(30));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return;
                             self->route();
                         });
    }

  private:
    void route() {
        auto req = parser_->release();
        if (websocket::is_upgrade(req)) {
            const std::string target(req.target());
            if (target == kPushChannelPath) {
                std::make_shared<WsSession>(server_, stream_.release_socket(), std::string(), true)
                    ->run(std::move(req));
                return;
            }
            const std::string address =
                target.compare(0, kWebSocketPrefix.size(), kWebSocketPrefix) == 0
                    ? target.substr(kWebSocketPrefix.size())
                    : std::string();
            if (isAddress(address)) {
                auto session =
                    std::make_shared<WsSession>(server_, stream_.release_socket(), address, false);
                session->run(std::move(req));
                return;
            }
            return respond(req, http::status::bad_request, "not an account address\n");
        }
        {
            std::lock_guard lock(server_.logicMutex);
            server_.handleHttp(req, res_);
        }
        const std::string type(res_[http::field::content_type]);
        respond(req, res_.result(), res_.body(), type.empty() ? "text/plain" : type);
    }

    void respond(const http::request<http::string_body>& req, http::status status, std::string body,
                 const std::string& contentType = "text/plain") {
        res_ = {};
        res_.version(req.version());
        res_.result(status);
        res_.set(http::field::content_type, contentType);
        res_.keep_alive(false);
        res_.body() = std::move(body);
        res_.prepare_payload();
        http::async_write(stream_, res_,
                          [self = shared_from_this()](beast::error_code, std::size_t) {
                              beast::error_code ignored;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          });
    }

    DevServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> res_;
};

void DevServer::Impl::handleHttp(http::request<http::string_body>& req,
                                 http::response<http::string_body>& res) {
    const std::string target(req.target());
    const auto q = target.find('?');
    const std::string path = target.substr(0, q);
    const std::string_view query =
        q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
    res.result(http::status::not_found);
    res.body() = "not found\n";
    for (const auto& [prefix, handler] : routes) {
        const bool under = path.compare(0, prefix.size(), prefix) == 0 &&
                           (path.size() == prefix.size() || path[prefix.size()] == '/');
        if (!under) continue;
        if (req.method() != http::verb::post) {
            res.result(http::status::method_not_allowed);
            res.body() = "POST only\n";
            return;
        }
        (this->*handler)(std::string_view(path).substr(prefix.size()), query, req, res);
        return;
    }
}

void DevServer::Impl::walletRequest(std::string_view rest, std::string_view,
                                    const http::request<http::string_body>& req,
                                    http::response<http::string_body>& res) {
    const WalletReply reply = wallet->post(rest, req.body());
    res.result(static_cast<http::status>(reply.httpStatus));
    res.set(http::field::content_type, "application/json");
    res.body() = reply.body;
}

void DevServer::Impl::clearFcmToken(std::string_view rest, std::string_view query,
                                    const http::request<http::string_body>&,
                                    http::response<http::string_body>& res) {
    if (!rest.empty()) return;  // not found
    auto params = parseQuery(query);
    const std::string address = params["address"];
    if (!isAddress(address)) {
        res.result(http::status::bad_request);
        res.body() = "not an account address\n";
        return;
    }
    try {
        const bool cleared = logic->clearFcmToken(address, params["token"]);
        log("clearFcmToken " + address + (cleared ? ": token forgotten" : ": nothing to forget"));
        res.result(http::status::ok);
        res.body() = "OK";
    } catch (const std::exception& e) {
        log(std::string("clearFcmToken failed: ") + e.what());
        res.result(http::status::internal_server_error);
        res.body() = "store failure\n";
    }
}

void DevServer::Impl::accept() {
    acceptor->async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
            log("accept failed: " + ec.message());
        } else {
            std::make_shared<HttpSession>(*this, std::move(socket))->run();
        }
        accept();
    });
}

void DevServer::Impl::deliver(const std::vector<Delivery>& out, WsSession* caller) {
    for (const auto& d : out) {
        if (d.to == Delivery::To::Caller) {
            if (caller) caller->send(d.frame);
            continue;
        }
        if (d.to == Delivery::To::WaitingPush) continue;  // for the other instances
        auto& all = d.to == Delivery::To::Channel ? channels : sessions;
        for (auto it = all.lower_bound(d.address); it != all.end() && it->first == d.address; ++it)
            if (auto s = it->second.lock()) s->send(d.frame);
    }
}

std::vector<Delivery> DevServer::Impl::channelText(WsSession& channel, const std::string& text) {
    const bool hello = channel.token().empty();
    auto reply = push->onChannelText(channel.token(), text);
    if (hello && !reply.token.empty()) {
        channel.setToken(reply.token);
        channels.emplace(reply.token, channel.shared_from_this());
    }
    std::vector<Delivery> out;
    for (auto& f : reply.frames) out.push_back({Delivery::To::Caller, {}, std::move(f)});
    return out;
}

void DevServer::Impl::submit(Request request) {
    {
        std::lock_guard lock(queueMutex);
        pending.push_back(std::move(request));
        if (draining) return;
        draining = true;
    }
    std::vector<Request> batch;
    for (;;) {
        {
            std::lock_guard lock(queueMutex);
            if (pending.empty()) {
                draining = false;
                return;
            }
            batch.swap(pending);
        }
        runBatch(batch);
        // The parsed requests are freed on another thread: the next batch need not wait.
        net::post(io, [done = std::move(batch)] {});
        batch = {};
    }
}

void DevServer::Impl::runBatch(std::vector<Request>& batch) {
    // What goes to each connection, one post per connection: the callers'
    // answers (and their next read), the pushes to the others.
    std::vector<Outgoing> outs;
    std::unordered_map<WsSession*, size_t> slot;
    auto to = [&](const std::shared_ptr<WsSession>& s) -> Outgoing& {
        auto [it, added] = slot.try_emplace(s.get(), outs.size());
        if (added) outs.push_back({s, {}, false});
        return outs[it->second];
    };
    // Whatever happens to the batch, its connections read on afterwards.
    for (auto& r : batch) ++to(r.from).handled;
    {
        std::lock_guard lock(logicMutex);
        std::vector<std::pair<size_t, std::vector<Delivery>>> answers;  // by request
        try {
            Store::Transaction group(*store, Store::Transaction::Unsynced::Commit);
            for (size_t i = 0; i < batch.size(); ++i) {
                auto& r = batch[i];
                try {
                    // A store failure refuses this request only; the connection stays.
                    Store::Transaction one(*store);
                    auto out = r.from->channel() ? channelText(*r.from, r.text)
                                                 : logic->onText(r.from->address(), r.parsed);
                    share(out);
                    one.commit();
                    answers.emplace_back(i, std::move(out));
                } catch (const std::exception& e) {
                    log(std::string("request failed: ") + e.what());
                }
            }
            group.commit();
            for (auto& [i, out] : answers) {
                for (auto& d : out) {
                    if (d.to == Delivery::To::Caller) {
                        to(batch[i].from).frames.push_back(std::move(d.frame));
                        continue;
                    }
                    if (d.to == Delivery::To::WaitingPush) continue;  // for other instances
                    auto& all = d.to == Delivery::To::Channel ? channels : sessions;
                    for (auto it = all.lower_bound(d.address);
                         it != all.end() && it->first == d.address; ++it)
                        if (auto s = it->second.lock()) to(s).frames.push_back(d.frame);
                }
            }
        } catch (const std::exception& e) {
            log(std::string("requests not stored: ") + e.what());
            for (auto& o : outs) o.frames.clear();
        }
    }
    {
        std::lock_guard lock(syncMutex);
        unsynced.push_back(std::move(outs));
    }
    syncWanted.notify_one();
}

void DevServer::Impl::syncAndSend() {
    std::unique_lock lock(syncMutex);
    for (;;) {
        syncWanted.wait(lock, [this] { return syncerStops || !unsynced.empty(); });
        if (syncerStops) return;
        auto batches = std::move(unsynced);
        unsynced.clear();
        lock.unlock();
        bool durable = true;
        try {
            store->syncCommitted();
        } catch (const std::exception& e) {
            // Stored, but maybe not on the disk: nobody is told it is.
            log(std::string("requests not synced: ") + e.what());
            durable = false;
        }
        // Sent in order by one strand, while this thread syncs the next batches.
        net::post(deliveries, [batches = std::move(batches), durable]() mutable {
            for (auto& outs : batches)
                for (auto& o : outs) {
                    if (!durable) o.frames.clear();
                    o.to->send(std::move(o.frames), o.handled);
                }
        });
        lock.lock();
    }
}

void DevServer::Impl::share(const std::vector<Delivery>& out) {
    if (!shared) return;
    for (const auto& d : out)
        if (auto text = sharedDelivery(d)) store->publish(*text);
}

std::vector<Delivery> DevServer::Impl::sweep() {
    Store::Transaction t(*store);
    auto out = logic->sweep();
    share(out);
    t.commit();
    return out;
}

// While the link to the other instances is down, it is tried again every second.
void DevServer::Impl::listen() {
    bool lost = false;
    for (;;) {
        const int socket = lost ? -1 : store->publishedSocket();  // -1: poll leaves it out
        pollfd fds[2] = {{socket, POLLIN, 0}, {wakeListener[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, socket < 0 ? 1000 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return log("no deliveries from other instances: poll failed");
        }
        if (fds[1].revents) return;
        if (!fds[0].revents && socket >= 0) continue;
        std::lock_guard lock(logicMutex);
        try {
            for (const auto& text : store->takePublished())
                if (auto d = readSharedDelivery(text)) {
                    if (d->to != Delivery::To::WaitingPush)
                        deliver({*d}, nullptr);
                    else if (auto f = push->resume(d->address))
                        deliver({{Delivery::To::Channel, d->address, *f}}, nullptr);
                }
            if (lost) log("hearing the other instances again");
            lost = false;
        } catch (const std::exception& e) {
            if (!lost) log(std::string("lost the link to the other instances: ") + e.what());
            lost = true;
        }
    }
}

void DevServer::Impl::pingAll() {
    const std::string ping =
        MessageServer::frame("heartbeatPing", nlohmann::ordered_json::object(), 0);
    for (auto& [address, weak] : sessions)
        if (auto s = weak.lock()) s->send(ping);
    const std::string channelPing = PushService::pingFrame();
    for (auto& [token, weak] : channels)
        if (auto s = weak.lock()) s->send(channelPing);
}

void DevServer::Impl::scheduleHeartbeat() {
    heartbeat->expires_after(std::chrono::milliseconds(options.heartbeatMs));
    heartbeat->async_wait([this](beast::error_code ec) {
        if (ec) return;
        {
            std::lock_guard lock(logicMutex);
            pingAll();
            try {
                deliver(sweep(), nullptr);
            } catch (const std::exception& e) {
                log(std::string("sweep failed: ") + e.what());
            }
        }
        scheduleHeartbeat();
    });
}

DevServer::DevServer(DevServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

DevServer::~DevServer() {
    stop();
}

void DevServer::start() {
    auto& s = *impl_;
    if (s.running) return;
    if (s.acceptor) throw std::logic_error("a stopped DevServer is not started again");
    namespace fs = std::filesystem;
    const StoreLocation at = s.options.store.empty()
                                 ? StoreLocation{StoreLocation::Kind::Sqlite, s.options.dataDir}
                                 : parseStoreLocation(s.options.store);
    if (s.options.dataDir.empty() && at.kind == StoreLocation::Kind::Sqlite)
        s.options.dataDir = at.where;
    if (s.options.dataDir.empty()) throw std::invalid_argument("devserver needs a data directory");
    fs::create_directories(s.options.dataDir);
    fs::permissions(s.options.dataDir, fs::perms::owner_all, fs::perm_options::replace);
    s.store = openStore(at);
    if (s.options.serviceAccount) {
        const std::string seedFile = s.options.serviceSeedFile.empty()
                                         ? s.options.dataDir + "/service-seed"
                                         : s.options.serviceSeedFile;
        s.service = ServiceAccount::loadOrCreate(seedFile);
        s.service->writePublicFile(s.options.dataDir + "/service-account.json");
    }
    s.logic.emplace(*s.store, s.options, s.service, [&s](const std::string& l) { s.log(l); });
    s.walletStore = openWalletStore(at);
    s.wallet.emplace(*s.walletStore, s.options, [&s](const std::string& l) { s.log(l); });
    s.routes = {{"/clearFcmToken", &Impl::clearFcmToken}};
    if (!s.options.walletPathPrefix.empty())
        s.routes.emplace_back(s.options.walletPathPrefix, &Impl::walletRequest);
    s.push.emplace(*s.store);
    s.logic->attachPush(&*s.push);

    const auto endpoint =
        tcp::endpoint(net::ip::make_address(s.options.listenHost), s.options.port);
    s.acceptor.emplace(s.io);
    s.acceptor->open(endpoint.protocol());
    s.acceptor->set_option(net::socket_base::reuse_address(true));
    s.acceptor->bind(endpoint);
    s.acceptor->listen(net::socket_base::max_listen_connections);
    s.boundPort = s.acceptor->local_endpoint().port();
    s.heartbeat.emplace(net::make_strand(s.io));
    s.work.emplace(s.io.get_executor());
    s.accept();
    s.scheduleHeartbeat();
    s.running = true;
    const unsigned threads = s.options.ioThreads > 0
                                 ? s.options.ioThreads
                                 : std::max(1u, std::thread::hardware_concurrency());
    s.shared = s.store->publishedSocket() >= 0;
    s.syncer = std::thread([&s] { s.syncAndSend(); });
    for (unsigned i = 0; i < threads; ++i) s.threads.emplace_back([&s] { s.io.run(); });
    if (s.shared) {
        if (::pipe(s.wakeListener) != 0) throw std::runtime_error("no pipe for the listener");
        s.listener = std::thread([&s] { s.listen(); });
    }
    s.log("listening on " + host());
}

void DevServer::stop() {
    auto& s = *impl_;
    if (!s.running) return;
    s.running = false;
    // Abrupt on purpose: connections drop as in a crash; every request that
    // was answered is already committed.
    s.work.reset();
    s.io.stop();
    for (auto& t : s.threads) t.join();
    s.threads.clear();
    {
        std::lock_guard lock(s.syncMutex);
        s.syncerStops = true;
    }
    s.syncWanted.notify_one();
    s.syncer.join();
    // Answers still waiting for a sync, and requests not yet handled, hold
    // their connections: let them go while the I/O context they belong to
    // still exists (it is destroyed before these members).
    {
        std::lock_guard lock(s.syncMutex);
        s.unsynced.clear();
    }
    {
        std::lock_guard lock(s.queueMutex);
        s.pending.clear();
    }
    if (s.listener.joinable()) {
        const char stop = 0;
        (void)!::write(s.wakeListener[1], &stop, 1);
        s.listener.join();
        ::close(s.wakeListener[0]);
        ::close(s.wakeListener[1]);
    }
    // The I/O threads are gone: the sockets can be closed from here.
    for (auto* all : {&s.sessions, &s.channels}) {
        for (auto& [key, weak] : *all)
            if (auto session = weak.lock()) session->drop();
        all->clear();
    }
    beast::error_code ignored;
    s.acceptor->close(ignored);
    s.heartbeat->cancel();
}

uint16_t DevServer::port() const {
    return impl_->boundPort;
}

std::string DevServer::host() const {
    return impl_->options.listenHost + ":" + std::to_string(impl_->boundPort);
}

const ServiceAccount* DevServer::serviceAccount() const {
    return impl_->service ? &*impl_->service : nullptr;
}

void DevServer::sweepNow() {
    impl_->withLogicLock([this] { impl_->deliver(impl_->sweep(), nullptr); });
}

void DevServer::heartbeatNow() {
    impl_->withLogicLock([this] { impl_->pingAll(); });
}

bool DevServer::grant(const std::string& address, const std::string& points) {
    return impl_->withLogicLock([&] { return impl_->wallet->grant(address, points); });
}

std::vector<std::string> DevServer::walletPushTokens(const std::string& address) {
    return impl_->withLogicLock([&] { return impl_->walletStore->pushTokens(address); });
}

std::size_t DevServer::connectionCount() {
    return impl_->withLogicLock([this] {
        std::size_t n = 0;
        for (auto& [a, w] : impl_->sessions) n += w.expired() ? 0 : 1;
        return n;
    });
}

}  // namespace qv::devserver
