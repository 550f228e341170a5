// The push channel: its frames with a scripted server, and against the real
// reference server with the token arriving on the transport's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "devserver/DevServer.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/ChannelPushMessaging.h"
#include "tests/support/DeepJson.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

// Tests the push client on two levels. The scripted fixture replaces the sockets and the clock, so
// tokens, pushes, silence and reconnects are played out frame by frame without waiting. The last
// test runs the real transport against a local server, where callbacks come from another thread
// and waiting takes real time. In both, nothing connects until automatic registration is switched
// on.
const std::string kUrl = "ws://127.0.0.1:8787/push";

struct ScriptedChannel : ::testing::Test {
    std::shared_ptr<FakeWebSocketFactory> sockets = std::make_shared<FakeWebSocketFactory>();
    std::shared_ptr<InMemoryNotifications> area = std::make_shared<InMemoryNotifications>();
    Log log;
    // The channel's clock in milliseconds. It moves only when a test adds to it, and the channel
    // acts on the new time at the next poll().
    int64_t now = 0;
    ChannelPushMessaging::Options options() {
        ChannelPushMessaging::Options o;
        o.nowMs = [this] { return now; };
        return o;
    }
    // Has to stay below sockets, area, log and now: members are initialised in the order they are
    // declared, and this one is built from those above.
    ChannelPushMessaging push{sockets, kUrl, area, log, options()};
    std::vector<std::string> tokens;
    std::vector<std::string> messages;

    void SetUp() override {
        push.addHandlers([this](const std::string& t) { tokens.push_back(t); },
                         [this](const PushMessage& m) { messages.push_back(m.body); });
    }
    FakeWebSocket& socket() { return *sockets->last(); }
    // Plays the server's side of a successful connection. With "tok-1" the delivered frame is
    // {"type":"token","data":"tok-1"}; the grant is pasted in unescaped, so it must not contain
    // quotes.
    void open(const std::string& grant) {
        socket().acceptConnect();
        socket().deliver(R"({"type":"token","data":")" + grant + R"("})");
    }
};

TEST_F(ScriptedChannel, SaysHelloKeepsItsTokenAcrossReconnectsAndHandsItToLateHandlers) {
    EXPECT_TRUE(sockets->created.empty()) << "nothing before automatic registration is on";
    push.setAutoInitEnabled(true);
    ASSERT_EQ(sockets->created.size(), 1u);
    EXPECT_EQ(socket().url, kUrl);
    open("tok-1");
    EXPECT_EQ(socket().sent, std::vector<std::string>{R"({"type":"hello","data":""})"});
    EXPECT_EQ(tokens, std::vector<std::string>{"tok-1"});
    std::string late;
    push.addHandlers([&](const std::string& t) { late = t; }, {});
    EXPECT_EQ(late, "tok-1");

    socket().endByPeer();
    push.poll();
    EXPECT_EQ(sockets->created.size(), 1u) << "a pause before the next attempt";
    // Reconnecting is driven by poll() and the clock: the poll right after the loss opens nothing,
    // and the one 2000 ms later opens the second socket.
    now += 2000;
    push.poll();
    ASSERT_EQ(sockets->created.size(), 2u);
    open("tok-1");
    EXPECT_EQ(socket().sent, std::vector<std::string>{R"({"type":"hello","data":"tok-1"})"});
    EXPECT_EQ(tokens, std::vector<std::string>{"tok-1"})
        << "the same token is not handed out twice";

    socket().deliver(R"({"type":"token","data":"tok-2"})");  // the server chose a new one
    EXPECT_EQ(tokens, (std::vector<std::string>{"tok-1", "tok-2"}));
}

TEST_F(ScriptedChannel, InFrontAPushGoesToTheHandlersInTheBackgroundItIsShown) {
    push.setAutoInitEnabled(true);
    open("tok-1");
    const std::string frame = R"({"type":"push","data":{"title":"Quorvel","body":"New note"}})";
    socket().deliver(frame);
    EXPECT_EQ(messages, std::vector<std::string>{"New note"});
    EXPECT_TRUE(area->shown().empty());

    push.setForeground(false);
    socket().deliver(frame);
    ASSERT_EQ(area->shown().size(), 1u);
    EXPECT_EQ(area->shown()[0].title, "Quorvel");
    EXPECT_EQ(area->shown()[0].body, "New note");
    EXPECT_EQ(messages.size(), 1u);

    // Sent while in the background, where an accepted push would add a notification, so the
    // unchanged count below shows that each was dropped. The last one nests 1000 objects deep to
    // try the parser's handling of depth.
    for (const std::string& junk :
         {std::string("abc"), std::string("[]"), std::string(R"({"type":"push"})"),
          std::string(R"({"type":"push","data":1})"),
          R"({"type":"push","data":)" + testing::deepObject(1000) + "}"})
        socket().deliver(junk);
    EXPECT_EQ(area->shown().size(), 1u);

    // Drops the hello from the record, so the comparison below sees only the frame sent for the
    // clearing.
    socket().sent.clear();
    push.notificationsCleared();
    EXPECT_EQ(socket().sent, std::vector<std::string>{R"({"type":"cleared"})"});
}

TEST_F(ScriptedChannel, ASilentOrRefusedChannelIsOpenedAgain) {
    push.setAutoInitEnabled(true);
    open("tok-1");
    // The ping arrives at 30000, so the poll at 60000 sees 30000 ms of silence and keeps the
    // socket. At 65001 the silence is 35001 ms, and the channel aborts the socket and opens
    // another.
    now += 30000;
    socket().deliver(R"({"type":"ping"})");
    now += 30000;
    push.poll();
    EXPECT_EQ(sockets->created.size(), 1u) << "the ping was heard";
    now += 5001;
    push.poll();
    ASSERT_EQ(sockets->created.size(), 2u);
    EXPECT_TRUE(sockets->created[0]->aborted);

    socket().refuseConnect();
    now += 2000;
    push.poll();
    EXPECT_EQ(sockets->created.size(), 3u);
    socket().refuseConnect();
    int outages = 0;
    // Adds one for each matching line. Two connections in a row were refused by now, yet the
    // message may appear only once.
    for (const auto& line : log.lines()) outages += line == "push channel: cannot connect";
    EXPECT_EQ(outages, 1) << "said once, however often it retries";
    push.setAutoInitEnabled(false);
    now += 5000;
    push.poll();
    EXPECT_EQ(sockets->created.size(), 3u) << "switched off: no more attempts";
    EXPECT_TRUE(socket().aborted);
}

TEST(PushChannelLoopback, TheTokenArrivesOnTheTransportThreadAndSurvivesARestart) {
    const test::TempDir tmp{"qv-push"};
    const auto& dir = tmp.path();
    devserver::DevServerOptions o;
    o.dataDir = dir.string();
    o.serviceAccount = false;
    devserver::DevServer server(o);
    server.start();
    {
        Log log;
        auto area = std::make_shared<InMemoryNotifications>();
        ChannelPushMessaging push(std::make_shared<BeastWebSocketFactory>(),
                                  "ws://" + server.host() + "/push", area, log);
        // The handler runs on the transport's thread while the test reads the list, so both sides
        // take this lock.
        std::mutex mutex;
        std::vector<std::string> tokens;
        const auto mainThread = std::this_thread::get_id();
        std::atomic<bool> otherThread{false};
        push.addHandlers(
            [&](const std::string& t) {
                otherThread = std::this_thread::get_id() != mainThread;
                std::lock_guard lock(mutex);
                tokens.push_back(t);
            },
            {});
        push.setAutoInitEnabled(true);
        auto count = [&] {
            std::lock_guard lock(mutex);
            return tokens.size();
        };
        // Waits up to 5 seconds, 500 rounds of 10 ms, but stops as soon as the token is there.
        for (int i = 0; i < 500 && count() < 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(count(), 1u);
        EXPECT_TRUE(otherThread);
        EXPECT_EQ(push.token().size(), 64u);
        const std::string first = push.token();

        push.restart();
        // Waits the full half second, because the expected result is that no further token is
        // handed out and there is no event to wait for.
        for (int i = 0; i < 50; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(push.token(), first) << "offered again, and granted";
        EXPECT_EQ(count(), 1u);
    }
    // Comes after the inner block, so the client is already destroyed when its server stops.
    server.stop();
}

}  // namespace
}  // namespace qv
