// WsClient's state table and queue rules, against the scripted transport.
#include <gtest/gtest.h>

#include "server_link/WsClient.h"
#include "tests/support/FakeWebSocket.h"

namespace qv {
namespace {

// Also compared with the address the fake socket received: it must reach the transport unchanged.
const char* kUrl = "ws://127.0.0.1:8787/websocket/0x1kabc";

// Nothing here runs on another thread. A test plays the network by calling methods on the fake
// socket, and the client's state changes within those calls. Continuations only collect in posted
// until runPosted(), so a test can look at the moment between a state change and its report.
struct Fixture : ::testing::Test {
    std::shared_ptr<FakeWebSocketFactory> factory = std::make_shared<FakeWebSocketFactory>();
    std::vector<std::function<void()>> posted;  // the "main thread"
    // Declared after factory and posted because its initializer uses the one and its callback
    // writes to the other; members are destroyed in reverse, so the client goes before both.
    std::shared_ptr<WsClient> client = std::make_shared<WsClient>(
        factory, kUrl, [this](std::function<void()> t) { posted.push_back(std::move(t)); });
    int connectCalls = 0;
    std::string connectError;

    // Usable before connect(), since the client's constructor already asks the factory for a
    // socket.
    FakeWebSocket& socket() { return *factory->last(); }
    // connectError is empty both on success and before any outcome, so it means something only
    // together with connectCalls.
    void connect() {
        client->Connect([this](std::exception_ptr e) {
            ++connectCalls;
            if (!e) return;
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                connectError = ex.what();
            }
        });
    }
    void runPosted() {
        // The list is moved out before the tasks run, because a task may post another one, and
        // growing the vector during the loop would invalidate its iterators. Such a task waits for
        // the next runPosted().
        auto tasks = std::move(posted);
        posted.clear();
        for (auto& t : tasks) t();
    }
};

TEST_F(Fixture, NewClientIsClosedAndConnectGoesThroughConnecting) {
    EXPECT_EQ(client->getState(), CustomState::CLOSED);
    EXPECT_EQ(socket().url, kUrl);
    connect();
    EXPECT_EQ(client->getState(), CustomState::CONNECTING);
    EXPECT_TRUE(client->IsConnecting());
    // The transport has to know the size limit before the connection opens, so that it holds from
    // the first message on.
    EXPECT_EQ(socket().maxMessageBytes, WsClient::MAXREADSIZE);
    socket().acceptConnect();
    EXPECT_EQ(client->getState(), CustomState::OPENED);
    EXPECT_TRUE(client->IsConnectionOpen());
    EXPECT_EQ(connectCalls, 0) << "the continuation runs on the main thread";
    runPosted();
    EXPECT_EQ(connectCalls, 1);
    EXPECT_EQ(connectError, "");
}

TEST_F(Fixture, RefusedConnectFailsWithTheServiceMessage) {
    connect();
    socket().refuseConnect();
    // The state changes at once, while the error text reaches the caller only with the posted
    // continuation.
    EXPECT_EQ(client->getState(), CustomState::CLOSED);
    runPosted();
    EXPECT_EQ(connectCalls, 1);
    EXPECT_EQ(connectError, "Server crashed or Service Unavailable");
}

TEST_F(Fixture, UnparsableUrlMakesTheConstructorFail) {
    // In order: a wrong scheme, no host, a port above 65535, a space in the host, and a port
    // without a host.
    for (const char* bad :
         {"http://host/x", "ws://", "ws://host:99999/", "ws://ho st/", "ws://:80/"})
        EXPECT_THROW(WsClient(factory, bad), std::invalid_argument) << bad;
    // The colons inside the brackets belong to the IPv6 address; only the one after the closing
    // bracket starts the port.
    EXPECT_NO_THROW(WsClient(factory, "ws://[::1]:8787/websocket/a"));
}

TEST_F(Fixture, SendWhileConnectingGoesOutAfterOpenInOrder) {
    connect();
    client->Send("one");
    client->Send("two");
    // Texts sent while connecting are held back and handed over when the connection opens, before
    // any later Send, which is why "three" comes last.
    EXPECT_TRUE(socket().sent.empty());
    socket().acceptConnect();
    client->Send("three");
    EXPECT_EQ(socket().sent, (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(Fixture, ReceivedTextsQueueInOrder) {
    connect();
    socket().acceptConnect();
    socket().deliver("a");
    socket().deliver("é✓");
    EXPECT_EQ(client->receiveQueue().tryPop(), "a");
    EXPECT_EQ(client->receiveQueue().tryPop(), "é✓");
    // An empty queue answers with nullopt at once instead of waiting.
    EXPECT_EQ(client->receiveQueue().tryPop(), std::nullopt);
}

// What ends reading, and what that does to the state.
TEST_F(Fixture, EndOfReadingByKind) {
    struct Case {
        const char* name;
        std::function<void(FakeWebSocket&)> end;
        CustomState after;
    };
    const std::vector<Case> cases = {
        {"empty text", [](FakeWebSocket& s) { s.deliver(""); }, CustomState::OPENED},
        {"binary", [](FakeWebSocket& s) { s.deliverBinary("\x01\x02"); }, CustomState::OPENED},
        {"peer close", [](FakeWebSocket& s) { s.endByPeer(); }, CustomState::CLOSED},
        {"read error", [](FakeWebSocket& s) { s.failReceive(); }, CustomState::CLOSED},
        {"send failure",
         [](FakeWebSocket& s) {
             // The send goes straight to the fake socket and not through the client, so the client
             // learns of the failure only from what the transport reports.
             s.failNextSend();
             s.send("lost");
         },
         CustomState::CLOSED},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh client and socket, because reading that has ended does not start
        // again.
        auto f = std::make_shared<FakeWebSocketFactory>();
        WsClient cl(f, kUrl);
        cl.Connect([](std::exception_ptr) {});
        f->last()->acceptConnect();
        c.end(*f->last());
        f->last()->deliver("after");  // nothing is read any more
        EXPECT_EQ(cl.getState(), c.after) << c.name;
        EXPECT_TRUE(cl.receiveQueue().empty()) << c.name;
    }
}

// A server flooding 500 KB frames faster than the main thread takes them: the
// queue stops at its cap and the link ends as a failure.
TEST_F(Fixture, AFloodPastTheQueueCapEndsTheLinkAsAFailure) {
    connect();
    socket().acceptConnect();
    const std::string frame(500 * 1024, 'x');
    int delivered = 0;
    // The loop normally ends when the client stops reading. Reaching 1000 frames, or 512,000,000
    // bytes, would mean that no cap took effect.
    for (; delivered < 1000 && socket().reading; ++delivered) socket().deliver(frame);
    EXPECT_LT(delivered, 1000);
    EXPECT_EQ(client->getState(), CustomState::CLOSED);
    EXPECT_EQ(client->inputRefusal(), WsClient::InputRefusal::QueueFull);
    EXPECT_LE(client->receiveQueue().bytes(), WsClient::kMaxQueuedBytes);
    // Together with the line above, this puts the queue less than one frame below the cap: the
    // link ended only when another whole frame no longer fitted, and the refused frame was not
    // queued.
    EXPECT_GT(client->receiveQueue().bytes(), WsClient::kMaxQueuedBytes - frame.size());
    EXPECT_EQ(client->receiveQueue().tryPop(), frame) << "what was taken is still there";
}

TEST_F(Fixture, AMessageOverTheLimitEndsTheLinkAsTooLarge) {
    connect();
    socket().acceptConnect();
    socket().deliver(std::string(WsClient::MAXREADSIZE, 'x'));
    EXPECT_EQ(client->inputRefusal(), WsClient::InputRefusal::None) << "the limit itself is fine";
    // The limit is inclusive: exactly MAXREADSIZE bytes are taken, and a single byte more ends the
    // link.
    socket().deliver(std::string(WsClient::MAXREADSIZE + 1, 'x'));
    EXPECT_EQ(client->getState(), CustomState::CLOSED);
    EXPECT_EQ(client->inputRefusal(), WsClient::InputRefusal::TooLarge);
}

TEST_F(Fixture, CloseHandshakeSetsClosedOnlyWhenItSucceeds) {
    connect();
    socket().acceptConnect();
    auto transport = factory->last();
    client->Close();
    EXPECT_TRUE(transport->closeRequested);
    EXPECT_EQ(transport->closeCode, 1000);
    EXPECT_EQ(transport->closeReason, "");
    EXPECT_EQ(client->getState(), CustomState::OPENED) << "not until the handshake ends";
    // Plays the peer's answer to the close frame. Only this moves the state on; the request alone
    // does not.
    transport->finishClose(true);
    EXPECT_EQ(client->getState(), CustomState::CLOSED);

    // A factory of its own makes last() refer to the second client's socket.
    auto other = std::make_shared<FakeWebSocketFactory>();
    WsClient failing(other, kUrl);
    failing.Connect([](std::exception_ptr) {});
    other->last()->acceptConnect();
    failing.Close();
    other->last()->finishClose(false);
    EXPECT_EQ(failing.getState(), CustomState::OPENED) << "a failed close keeps the state";
}

TEST_F(Fixture, CloseOnAnAlreadyClosedSocketNeedsNoHandshake) {
    connect();
    socket().acceptConnect();
    socket().endByPeer();
    EXPECT_EQ(client->getState(), CustomState::CLOSED) << "the peer's close ends the connection";
    client->Close();
    // With the connection already gone there is nobody to answer, so Close() must not ask the
    // transport for a handshake.
    EXPECT_FALSE(socket().closeRequested);
    EXPECT_EQ(client->getState(), CustomState::CLOSED);
}

TEST_F(Fixture, DestroyDropsQueuedTextsAndTheContinuation) {
    connect();
    client->Send("queued");
    auto transport = factory->last();
    client->destroy();
    EXPECT_TRUE(transport->aborted);
    // These are the texts held until the open, here "queued". After destroy() a further Send is
    // ignored without an error.
    EXPECT_TRUE(transport->waiting.empty());
    client->Send("ignored");
    EXPECT_FALSE(client->IsConnecting());
    // Runs whatever may have been posted: even then the caller's continuation must stay silent
    // after destroy().
    runPosted();
    EXPECT_EQ(connectCalls, 0);
}

TEST_F(Fixture, CloseThenDestroyLeavesTheHandshakeToFinish) {
    connect();
    socket().acceptConnect();
    runPosted();
    // This pointer keeps the fake socket alive, so the handshake can still be finished after the
    // client object is gone. Whatever runs then may not touch the client.
    auto transport = factory->last();
    client->Close();
    client->destroy();
    client.reset();  // the transport and the state outlive the client
    transport->finishClose(true);
    EXPECT_TRUE(transport->closeRequested);
}

TEST_F(Fixture, ConnectTwiceIsAnError) {
    connect();
    // The error is thrown from Connect itself and does not go through the continuation.
    EXPECT_THROW(connect(), std::logic_error);
}

}  // namespace
}  // namespace qv
