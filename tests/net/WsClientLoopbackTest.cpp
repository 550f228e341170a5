// WsClient on the real Beast transport against a scripted loopback server.
// (This file includes Beast for the server side; keep such files few.)
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "platform/net/BeastWebSocketFactory.h"
#include "server_link/WsClient.h"

namespace qv {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using Ws = websocket::stream<tcp::socket>;

// Accepts connections one after the other and runs the script on each.
class LoopbackServer {
  public:
    using Script = std::function<void(Ws&)>;
    // Binding to port 0 lets the system pick a free port, which is read back before the thread
    // starts, so url() is usable as soon as the constructor returns. With upgrade false the thread
    // holds its first connection without answering and never calls the script, which may then be
    // empty.
    explicit LoopbackServer(Script script, bool upgrade = true)
        : acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
        port = acceptor_.local_endpoint().port();
        // A blocking accept would keep the thread from looking at stop_, and the destructor's join
        // would wait for a client that never comes.
        acceptor_.non_blocking(true);
        thread_ = std::thread([this, script = std::move(script), upgrade] {
            while (!stop_) {
                beast::error_code ec;
                tcp::socket socket(io_);
                acceptor_.accept(socket, ec);
                if (ec == net::error::would_block) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                if (ec) return;
                // The script uses blocking reads and writes, which should wait for the peer rather
                // than report would_block.
                socket.non_blocking(false);
                timeval tv{5, 0};  // a script waiting for a client that never sends gives up
                setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                socket.set_option(tcp::no_delay(true));
                if (!upgrade) {  // a silent host: TCP accepted, no answer ever
                    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return;
                }
                Ws ws(std::move(socket));
                // A script such as echo can end only by an exception. Catching it here lets the
                // loop go on to the next connection; an exception leaving the thread function
                // would terminate the whole test program.
                try {
                    ws.accept();
                    script(ws);
                } catch (const std::exception&) {
                }
                ++served;
            }
        });
    }
    // stop_ is looked at between connections, not inside a script, so the join waits until the
    // running script ends. Tests declare the client after the server for that reason: it is
    // destroyed first, and the script's pending read ends with it.
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
    }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/websocket/me"; }
    unsigned short port = 0;
    std::atomic<int> served{0};

  private:
    net::io_context io_;
    tcp::acceptor acceptor_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Answers each message with the same payload and the same kind, text or binary. The loop has no
// exit of its own: a read or write that fails throws, and the server thread catches it.
void echo(Ws& ws) {
    for (;;) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        ws.text(ws.got_text());
        ws.write(buffer.data());
    }
}

// Polls pred on the calling thread about once a millisecond. The extra call after the deadline
// counts a condition that became true during the last sleep. A false result means the time ran
// out, so callers have to check either the result or what they waited for.
template <class Pred>
bool waitFor(Pred pred, int ms = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// The factory belongs to the fixture and so outlives the clients made in a test body. A test that
// needs other time limits, or wants to watch the factory go, makes its own.
struct Loopback : ::testing::Test {
    std::shared_ptr<BeastWebSocketFactory> factory = std::make_shared<BeastWebSocketFactory>();

    // Connects and waits for the outcome: empty text on success, else the error.
    std::string connect(WsClient& client) {
        // The callback holds a reference to this local promise, which is sound because get() does
        // not return before the callback has set it. The test thread is blocked meanwhile, so the
        // callback must arrive without its help. A second call would throw, as a promise takes one
        // value.
        std::promise<std::string> outcome;
        client.Connect([&outcome](std::exception_ptr e) {
            if (!e) return outcome.set_value("");
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                outcome.set_value(ex.what());
            }
        });
        return outcome.get_future().get();
    }
    // Texts popped in one poll are kept for the next, so they may arrive spread over time. The
    // result can be shorter than n after the timeout, or longer if more was already queued, so
    // callers compare the whole list or check its size.
    std::vector<std::string> receive(WsClient& client, size_t n) {
        std::vector<std::string> got;
        waitFor([&] {
            while (auto t = client.receiveQueue().tryPop()) got.push_back(*t);
            return got.size() >= n;
        });
        return got;
    }
};

TEST_F(Loopback, RefusedPortFailsWithTheServiceMessage) {
    // Binding first and then closing yields a port that was free a moment ago, so the connection
    // attempt is refused instead of reaching some other service.
    unsigned short port;
    {
        net::io_context io;
        tcp::acceptor a(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
        port = a.local_endpoint().port();
    }  // closed again: nothing listens there
    WsClient client(factory, "ws://127.0.0.1:" + std::to_string(port) + "/websocket/me");
    EXPECT_EQ(connect(client), "Server crashed or Service Unavailable");
    EXPECT_EQ(client.getState(), CustomState::CLOSED);
}

TEST_F(Loopback, SilentHostTimesOut) {
    LoopbackServer silent({}, /*upgrade=*/false);
    // The server never answers the upgrade request, so only the client's own time limit can end
    // the attempt; 150 ms keeps the test short.
    auto quick = std::make_shared<BeastWebSocketFactory>(
        BeastWebSocketFactory::Options{.connectTimeoutMs = 150, .closeTimeoutMs = 150});
    WsClient client(quick, silent.url());
    // A timeout gives the same text as a refused port, so callers cannot tell the two apart by the
    // message.
    EXPECT_EQ(connect(client), "Server crashed or Service Unavailable");
    EXPECT_EQ(client.getState(), CustomState::CLOSED);
}

TEST_F(Loopback, EchoKeepsOrderAndUtf8IncludingSendsMadeWhileConnecting) {
    LoopbackServer server(echo);
    WsClient client(factory, server.url());
    std::promise<void> opened;
    // The callback ignores the error argument; a failed connection shows up in the state check
    // after the wait.
    client.Connect([&](std::exception_ptr) { opened.set_value(); });
    client.Send("first");  // still connecting
    client.Send("zweite Nachricht: äöü ✓ 🔥");
    opened.get_future().get();
    EXPECT_EQ(client.getState(), CustomState::OPENED);
    client.Send("third");
    EXPECT_EQ(receive(client, 3),
              (std::vector<std::string>{"first", "zweite Nachricht: äöü ✓ 🔥", "third"}));
}

TEST_F(Loopback, FragmentedMessageIsQueuedWhole) {
    const std::string big(10000, 'x');
    LoopbackServer server([&](Ws& ws) {
        ws.text(true);
        // The first argument of write_some marks the final frame. 3000 + 5000 + 2000 bytes make up
        // the 10000 of big, and only the third call ends the message, so the client must queue one
        // text and not three.
        ws.write_some(false, net::buffer(big.data(), 3000));
        ws.write_some(false, net::buffer(big.data() + 3000, 5000));
        ws.write_some(true, net::buffer(big.data() + 8000, 2000));
        // A second message shows that the joined one ended where it should and that nothing of it
        // leaks into the next.
        ws.write(net::buffer(std::string("next")));
        echo(ws);
    });
    WsClient client(factory, server.url());
    ASSERT_EQ(connect(client), "");
    auto got = receive(client, 2);
    // Stops the test here, since the lines below index into got.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], big);
    EXPECT_EQ(got[1], "next");
}

TEST_F(Loopback, EmptyTextOrBinaryEndsReadingButKeepsOpened) {
    for (bool binary : {false, true}) {
        LoopbackServer server([binary](Ws& ws) {
            ws.text(!binary);
            ws.write(net::buffer(std::string(binary ? "\x01\x02" : "")));
            ws.text(true);
            // An ordinary text sent after the one that ends reading. A client still reading would
            // queue it, and the empty queue below would fail.
            ws.write(net::buffer(std::string("never read")));
            beast::flat_buffer b;
            ws.read(b);  // waits for the client to go
        });
        WsClient client(factory, server.url());
        ASSERT_EQ(connect(client), "");
        // There is no event to wait for when nothing should happen, so the server's two messages
        // get 100 ms to arrive before the queue is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(client.receiveQueue().empty()) << binary;
        EXPECT_EQ(client.getState(), CustomState::OPENED) << binary;
        client.Close();
        client.destroy();
    }
}

TEST_F(Loopback, MessageOverTheLimitEndsTheConnection) {
    LoopbackServer server([](Ws& ws) {
        ws.text(true);
        // One byte past the limit is enough to be refused.
        const std::string huge(WsClient::MAXREADSIZE + 1, 'y');
        beast::error_code ec;
        // The client may drop the connection in the middle of this write, so the error is taken as
        // a code and the script carries on to its end.
        ws.write(net::buffer(huge), ec);
        beast::flat_buffer b;
        ws.read(b, ec);
    });
    WsClient client(factory, server.url());
    ASSERT_EQ(connect(client), "");
    EXPECT_TRUE(waitFor([&] { return client.getState() == CustomState::CLOSED; }));
    EXPECT_TRUE(client.receiveQueue().empty());
}

TEST_F(Loopback, CloseSendsNormalClosureAndEndsClosed) {
    // Declared before the server, so it outlives the thread that sets it.
    std::promise<int> code;
    LoopbackServer server([&](Ws& ws) {
        beast::flat_buffer b;
        beast::error_code ec;
        ws.read(b, ec);
        // The close code counts only if the read ended through a close frame; any other end gives
        // -1, so a merely dropped connection cannot pass for a normal closure.
        code.set_value(ec == websocket::error::closed ? ws.reason().code : -1);
    });
    WsClient client(factory, server.url());
    ASSERT_EQ(connect(client), "");
    client.Close();
    EXPECT_EQ(code.get_future().get(), 1000);
    EXPECT_TRUE(waitFor([&] { return client.getState() == CustomState::CLOSED; }));
}

TEST_F(Loopback, ServerCloseEndsTheConnectionAndCloseThenNeedsNoHandshake) {
    LoopbackServer server([](Ws& ws) {
        // This call sends the close frame and waits for the client's answer, so the read after it
        // finds the connection already finished and returns an error.
        ws.close(websocket::close_code::going_away);
        beast::flat_buffer b;
        beast::error_code ec;
        ws.read(b, ec);
    });
    WsClient client(factory, server.url());
    ASSERT_EQ(connect(client), "");
    EXPECT_TRUE(waitFor([&] { return client.getState() == CustomState::CLOSED; }));
    EXPECT_FALSE(client.IsConnectionOpen());
    client.Close();
    EXPECT_EQ(client.getState(), CustomState::CLOSED);
}

// Every way of letting go leaves nothing running: the factory joins its thread
// and TSan sees no race.
TEST_F(Loopback, DestroyInAnyStateThenDropTheFactory) {
    LoopbackServer server(echo);
    // Variant 0 destroys the client right after Connect, 1 once it is open, 2 just after a send,
    // and 3 after a send and the start of a close.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        auto f = std::make_shared<BeastWebSocketFactory>();
        auto client = std::make_shared<WsClient>(f, server.url());
        std::atomic<int> calls{0};
        client->Connect([&calls](std::exception_ptr) { ++calls; });
        if (variant >= 1) {
            ASSERT_TRUE(waitFor([&] { return client->getState() == CustomState::OPENED; }));
            EXPECT_EQ(calls.load(), 1) << "the open was reported once";
        }
        if (variant >= 2) client->Send("hello");
        if (variant == 3) client->Close();
        client->destroy();
        // In variant 0 the connection may or may not have been reported by now, so the later check
        // compares with this count and not with a fixed number.
        const int callsAtDestroy = calls.load();
        std::weak_ptr<WsClient> heldClient = client;
        std::weak_ptr<BeastWebSocketFactory> heldFactory = f;
        client.reset();
        f.reset();
        // Nothing in flight still holds either one, and nothing calls back late.
        EXPECT_TRUE(heldClient.expired());
        EXPECT_TRUE(heldFactory.expired());
        EXPECT_EQ(calls.load(), callsAtDestroy);
    }
}

TEST_F(Loopback, ManyClientsOnOneFactory) {
    LoopbackServer server(echo);
    // One connection at a time on the server: connect, exchange, close, in turn.
    for (int i = 0; i < 5; ++i) {
        WsClient client(factory, server.url());
        ASSERT_EQ(connect(client), "");
        client.Send("n" + std::to_string(i));
        EXPECT_EQ(receive(client, 1), std::vector<std::string>{"n" + std::to_string(i)});
        client.Close();
        // The server takes the next client only after echo has returned for this one, which the
        // finished close brings about.
        EXPECT_TRUE(waitFor([&] { return client.getState() == CustomState::CLOSED; }));
        client.destroy();
    }
}

}  // namespace
}  // namespace qv
