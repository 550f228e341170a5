// The reference server as push service: which stored note wakes which device,
// what a push says, and how pushes are held back and coalesced.
#include <gtest/gtest.h>

#include "devserver/MessageServer.h"
#include "devserver/PushService.h"
#include "devserver/SqliteStore.h"
#include "tests/devserver/TestAccounts.h"
#include "tests/support/DeepJson.h"

namespace qv::devserver {
namespace {

using json = nlohmann::ordered_json;
using qv::testing::Account;
using qv::testing::frameText;

// Drives the server and the push service directly, with no sockets: tests feed frames to onText
// and onChannelText and inspect the deliveries or replies that come back. A note from A passes
// through MessageServer, which consults the attached PushService, and whatever goes to a push
// channel is what the tests compare. Clock and token source are counters held here, so results are
// the same on each run. A device must say hello before its token can be registered for B.
struct PushFixture : ::testing::Test {
    qv::testing::TempDir dir;
    int64_t now = 1767225600000;
    int tokens = 0;
    std::unique_ptr<Store> store;
    std::unique_ptr<PushService> push;
    std::unique_ptr<MessageServer> server;
    Account a = Account::make(), b = Account::make();

    void SetUp() override { open(); }
    void open() {
        // The server holds a raw pointer to the push service, and both were built on the store, so
        // they go in this order before the store is replaced.
        server.reset();
        push.reset();
        store = std::make_unique<SqliteStore>(dir.str() + "/devserver.db");
        push = std::make_unique<PushService>(*store,
                                             [this] { return "tok-" + std::to_string(++tokens); });
        DevServerOptions o;
        o.nowMs = [this] { return now; };
        server = std::make_unique<MessageServer>(*store, o, std::nullopt);
        server->attachPush(push.get());
    }
    // B's device: a channel says hello; B connects once, subscribes and registers.
    std::string bDevice(bool subscribe = true) {
        // An empty offer makes the service draw a new token: the first call in a test yields
        // tok-1, the next tok-2.
        const std::string token = hello("").token;
        server->onOpen(b.address);
        server->onText(b.address, frameText("subscribeNoti", subscribe));
        server->onText(b.address, frameText("registerFcmToken", token));
        // Leaves B absent, which the tests need: a connected account gets its note on the
        // connection and no push.
        server->onClose(b.address);
        return token;
    }
    PushService::Reply hello(const std::string& offered) {
        return push->onChannelText("", frameText("hello", offered));
    }
    // A writes to B; the frames for B's push channels.
    std::vector<std::string> note(const std::string& text = "meet at nine") {
        // Moves the clock so that each note carries its own timestamp, even when the text repeats.
        now += 10;
        std::vector<std::string> frames;
        for (const auto& d : server->onText(
                 a.address, frameText("messaging", json(a.sign(a.message(b, text, now))))))
            if (d.to == Delivery::To::Channel) frames.push_back(d.address + " " + d.frame);
        // Each entry is the channel's token, a space and the frame; deliveries to other targets
        // are left out.
        return frames;
    }
};

TEST_F(PushFixture, ANoteForAnAbsentAccountSendsOnePushThatSaysNothingOfIt) {
    const std::string token = bDevice();
    const auto frames = note("meet at nine");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0],
              token + R"( {"type":"push","data":{"title":"Quorvel","body":"New note"}})");
    EXPECT_EQ(frames[0].find(a.address), std::string::npos);
    EXPECT_EQ(frames[0].find("nine"), std::string::npos);
}

TEST_F(PushFixture, PushesAreCoalescedUntilTheDeviceClearsOrTheAppConnects) {
    const std::string token = bDevice();
    EXPECT_EQ(note().size(), 1u);
    EXPECT_TRUE(note().empty()) << "one is showing already";
    push->onChannelText(token, R"({"type":"cleared"})");
    EXPECT_EQ(note().size(), 1u);
    server->onOpen(b.address);
    EXPECT_TRUE(note().empty()) << "connected: the note arrives on the connection";
    server->onClose(b.address);
    EXPECT_EQ(note().size(), 1u) << "the connection settled the earlier one";
}

TEST_F(PushFixture, OnlySubscribedAndRegisteredAccountsAreWoken) {
    bDevice(/*subscribe=*/false);
    EXPECT_TRUE(note().empty());
    // The registration made while unsubscribed still counts, so subscribing alone is enough.
    server->onText(b.address, frameText("subscribeNoti", true));
    EXPECT_EQ(note().size(), 1u);

    // The frame "clearFcmToken" and the HTTP "/clearFcmToken" forget a registration.
    push->onChannelText("tok-1", R"({"type":"cleared"})");
    // The push shown before was cleared first, so the silence that follows comes from the lost
    // registration and not from coalescing.
    server->onText(b.address, frameText("clearFcmToken", "tok-1"));
    EXPECT_TRUE(note().empty());
    const std::string second = bDevice();
    // An empty token removes nothing: the next call still finds the registration and returns true.
    EXPECT_FALSE(server->clearFcmToken(b.address, ""));
    EXPECT_TRUE(server->clearFcmToken(b.address, second));
    EXPECT_TRUE(note().empty());
    EXPECT_TRUE(store->pushTokens(b.address).empty());
}

TEST_F(PushFixture, APushForAChannelThatIsDownWaitsForItsHello) {
    const std::string token = bDevice();
    push->onChannelClosed(token);
    EXPECT_TRUE(note().empty());
    EXPECT_TRUE(note().empty()) << "one waits already";
    const auto back = hello(token);
    EXPECT_EQ(back.token, token) << "a token handed out here is kept";
    // The token frame comes first, then a single push standing for both notes held back.
    EXPECT_EQ(back.frames,
              (std::vector<std::string>{R"({"type":"token","data":")" + token + R"("})",
                                        PushService::pushFrame()}));
    EXPECT_TRUE(note().empty()) << "and it is showing now";
}

TEST_F(PushFixture, HelloHandsOutTokensAndIgnoresTheRest) {
    EXPECT_EQ(hello("").token, "tok-1");
    EXPECT_EQ(hello("made-up").token, "tok-2") << "an unknown token is not granted";
    EXPECT_EQ(hello("tok-1").token, "tok-1");
    // The channel already has tok-1, so it keeps it even though tok-2 is a token handed out here.
    EXPECT_EQ(push->onChannelText("tok-1", frameText("hello", "tok-2")).token, "tok-1")
        << "one hello per channel";
    for (const std::string& junk :
         {std::string("abc"), std::string("[]"), std::string(R"({"type":5})"),
          std::string(R"({"type":"push"})"),
          R"({"type":"hello","data":)" + qv::testing::deepArray(150000) + "}"})
        EXPECT_TRUE(push->onChannelText("", junk).frames.empty()) << junk.substr(0, 40);
}

TEST_F(PushFixture, AnAddressKeepsItsNewestRegistrations) {
    // With a limit of 8 this adds 11 tokens, t0 to t10; the three oldest drop out and t3 to t10
    // stay, listed oldest first.
    for (int i = 0; i < Store::kMaxPushTokens + 3; ++i) {
        now += 1;
        store->addPushToken(b.address, "t" + std::to_string(i), now);
    }
    const auto kept = store->pushTokens(b.address);
    ASSERT_EQ(kept.size(), static_cast<size_t>(Store::kMaxPushTokens));
    EXPECT_EQ(kept.front(), "t3");
    EXPECT_EQ(kept.back(), "t10");
}

}  // namespace
}  // namespace qv::devserver
