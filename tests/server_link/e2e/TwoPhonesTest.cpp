// Two phones and the reference server on loopback, over the real transport:
// A sends B a signed note; B sees it in its count map, downloads it, opens it
// with its own key, confirms it, and the server deletes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "devserver/DevServer.h"
#include "identity/crypto/Libsodium.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/text/PercentCodec.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "server_link/ServerCommunication.h"
#include "server_link/records/MessageCount.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAccount.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// One phone: a real-clock process with a small main scene whose answer
// handlers record what arrives.
struct TestPhone {
    std::unique_ptr<AppProcess> app;
    test::TestAccount me = test::TestAccount::fresh();
    const std::string &seed = me.seed, &publicKey = me.publicKey, &boxPublicKey = me.boxPublicKey,
                      &address = me.address;
    Json counts;  // last "fetchAllMessageCountList" answer
    int countAnswers = 0;
    std::vector<MessageData> messages;
    int contentAnswers = 0;
    Json confirmCode;
    NetworkRequestEventHandler* handler = nullptr;
    View* input = nullptr;
    View* compose = nullptr;

    TestPhone(const AppConfig& config, const std::string& dir,
              const std::shared_ptr<WebSocketFactory>& sockets) {
        app = AppProcess::onDisk(config, dir, /*virtualClock=*/false);
        app->webSockets = sockets;
        auto& p = app->prefs();
        p.SetString(prefkeys::MyAddress, address);
        p.SetString(prefkeys::MyPublicKey, publicKey);
        p.SetString(prefkeys::MyBoxPublicKey, boxPublicKey);
        UnlockedIdentity::of(*app).MyPrivateKeyMemory = seed;
        app->scenes().registerScene(1, [this](View& root, AppProcess& a) { build(root, a); });
        app->scenes().loadSceneNow(1);
    }

    void build(View& root, AppProcess& a) {
        auto& link = ui::node(root, "Main Camera").add<ServerCommunication>(a);
        link.handlers.fetchAllMessageCountList = [this](const Json& d, const Json&) {
            counts = d;
            ++countAnswers;
        };
        link.handlers.fetchAllMessageContentList = [this](const Json& d, const Json&) {
            messages = d.get<std::vector<MessageData>>();
            ++contentAnswers;
        };
        link.handlers.confirmMessage = [this](const Json&, const Json& c) { confirmCode = c; };
        View& canvas = ui::node(root, "MainCanvas");
        compose = &ui::node(canvas, "Write Message");
        input = &ui::input(*compose, "MsgInput", "", {}, {});
        handler = &canvas.add<NetworkRequestEventHandler>(a);
        handler->writeMessage = compose;
    }

    bool opened() {
        auto& c = ServerCommunication::shared(*app).client;
        return c && c->getState() == CustomState::OPENED;
    }
};

struct TwoPhones : ::testing::Test {
    test::TempDir tmp{"quorvel-e2e"};
    fs::path dir = tmp.path();
    devserver::DevServerOptions options;
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<BeastWebSocketFactory> sockets = std::make_shared<BeastWebSocketFactory>();
    std::unique_ptr<TestPhone> a, b;

    void SetUp() override {
        options.dataDir = (dir / "server").string();
        fs::create_directories(options.dataDir);
        options.serviceAccount = false;
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        options.port = server->port();  // a restart comes back on the same port
        AppConfig config;
        config.messageServerHost = server->host();
        a = std::make_unique<TestPhone>(config, (dir / "a").string(), sockets);
        b = std::make_unique<TestPhone>(config, (dir / "b").string(), sockets);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.reset();
    }

    // Runs both phones' frames in real time until pred holds (at most ms).
    bool runUntil(const std::function<bool()>& pred, int64_t ms = 5000) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!pred()) {
            const auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::milliseconds(ms)) return false;
            const double dt = std::chrono::duration<double, std::milli>(now - last).count();
            last = now;
            a->app->loop().frame(dt);
            b->app->loop().frame(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(TwoPhones, ANoteTravelsIsReadOnceAndIsDeleted) {
    ASSERT_TRUE(runUntil([&] { return a->opened() && b->opened(); }));
    ASSERT_TRUE(runUntil([&] { return b->countAnswers >= 1 && a->countAnswers >= 1; }))
        << "the start-up count map";
    EXPECT_TRUE(b->counts.empty());
    // The clock offset arrived too: transaction timestamps follow the server.
    ASSERT_TRUE(runUntil([&] {
        return a->app->state<Global>().serverClientLatency !=
               Global::SERVER_CLIENT_LATENCY_NOT_FETCHED;
    }));

    // A writes to B.
    const std::string note = "Meet at the old bridge, 7pm \xE2\x80\x94 d\xC3\xA9j\xC3\xA0 vu?";
    a->app->prefs().SetString(prefkeys::FriendAddress, b->address);
    a->app->prefs().SetString(prefkeys::FriendBoxPublicKey, b->boxPublicKey);
    a->input->setInputText(note);
    const int before = b->countAnswers;
    ASSERT_TRUE(a->handler->sendMessage());
    EXPECT_FALSE(a->compose->activeSelf());

    // The server pushes "syncMessageList" to B, whose listener asks for the counts.
    ASSERT_TRUE(
        runUntil([&] { return b->countAnswers > before && b->counts.contains(a->address); }));
    auto count = b->counts[a->address].get<MessageCount>();
    EXPECT_EQ(count.count, 1);

    // B downloads A's notes and opens the one with its own key.
    NetworkRequestEventHandler::requestMessageList(*b->app, a->address, nullptr);
    ASSERT_TRUE(runUntil([&] { return b->contentAnswers == 1; }));
    ASSERT_EQ(b->messages.size(), 1u);
    const MessageData& m = b->messages[0];
    EXPECT_EQ(m.box_public_key, a->boxPublicKey);
    EXPECT_EQ(m.timestamp, count.last_timestamp);
    EXPECT_EQ(Libsodium::Decryption(m.transactional_data, m.nonce, b->seed, m.box_public_key),
              percentEncode(note, PercentTable::MessageText));

    // B confirms; the server deletes it and B's counts are empty again.
    b->app->prefs().SetString(prefkeys::OppAddress, a->address);
    b->app->prefs().SetString(prefkeys::CurrentThash, m.thash);
    const int countsBeforeConfirm = b->countAnswers;
    ASSERT_TRUE(NetworkRequestEventHandler::confirmMessage(*b->app));
    ASSERT_TRUE(runUntil([&] { return !b->confirmCode.is_null(); }));
    EXPECT_EQ(b->confirmCode, 0);
    ASSERT_TRUE(runUntil([&] { return b->countAnswers > countsBeforeConfirm; }));
    EXPECT_FALSE(b->counts.contains(a->address));
    NetworkRequestEventHandler::requestMessageList(*b->app, a->address, nullptr);
    ASSERT_TRUE(runUntil([&] { return b->contentAnswers == 2; }));
    EXPECT_TRUE(b->messages.empty());

    // A second confirmation of the same note is refused and changes nothing.
    b->confirmCode = nullptr;
    ASSERT_TRUE(NetworkRequestEventHandler::confirmMessage(*b->app));
    ASSERT_TRUE(runUntil([&] { return !b->confirmCode.is_null(); }));
    EXPECT_NE(b->confirmCode, 0);
}

TEST_F(TwoPhones, AServerRestartIsFollowedByAReconnection) {
    ASSERT_TRUE(runUntil([&] { return a->opened(); }));
    server.reset();
    ASSERT_TRUE(runUntil([&] { return !a->opened(); }, 20000));
    server = std::make_unique<devserver::DevServer>(options);
    server->start();
    ASSERT_TRUE(runUntil([&] { return a->opened(); }, 8000)) << "back-off is at most 2 s";
}

}  // namespace
}  // namespace qv
