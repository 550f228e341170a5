// The in-process server over real sockets: WsClient on Beast, HTTP on curl.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "devserver/DevServer.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/CurlHttpClient.h"
#include "server_link/WsClient.h"
#include "server_link/records/MessageData.h"
#include "tests/devserver/LoopbackClient.h"
#include "tests/devserver/TestAccounts.h"

namespace qv::devserver {
namespace {

using json = nlohmann::ordered_json;
using qv::testing::Account;
using qv::testing::frameText;

// Runs the server inside the test process and talks to it through real WebSocket and HTTP clients.
// Each test builds its server from options(), starts it, and only then connects, because the
// clients' addresses come from the running server. The servers of one test share the fixture's
// directory, which is how state passes from one to the next after a restart. Network work finishes
// at its own pace, so tests wait for an answer or poll a condition under a deadline before they
// check it.
struct Loopback : ::testing::Test {
    qv::testing::TempDir dir;
    std::shared_ptr<BeastWebSocketFactory> sockets = std::make_shared<BeastWebSocketFactory>();
    Account a = Account::make(), b = Account::make();

    // Port 0 lets the system pick a free port, which port() or host() reports after start(). A
    // test that restarts on the same port passes the number in.
    DevServerOptions options(uint16_t port = 0) {
        DevServerOptions o;
        o.dataDir = dir.str();
        o.port = port;
        return o;
    }
    // With counted true this returns after the server's connection count has risen, so a push sent
    // right afterwards can reach the account.
    std::shared_ptr<WsClient> connect(DevServer& server, const Account& who, bool counted = true) {
        return qv::testing::connectAccount(sockets, server, who, counted);
    }
    static json next(WsClient& client, const std::string& type) {
        return qv::testing::nextFrame(client, type);
    }
};

TEST_F(Loopback, MessageTravelsAndSurvivesARestartOnTheSamePort) {
    uint16_t port;
    std::string thash;
    {
        // The inner scope destroys the first server before another one binds the same port and
        // opens the same directory.
        DevServer server(options());
        server.start();
        port = server.port();
        auto alice = connect(server, a);
        auto bob = connect(server, b);
        const auto env = a.sign(a.message(b, "hello+bob",
                                          std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count()));
        thash = env.thash;
        alice->Send(frameText("messaging", json(env)));
        EXPECT_EQ(next(*alice, "messaging")["code"], 0);
        EXPECT_FALSE(next(*bob, "syncMessageList").is_null()) << "the recipient hears of it";
        // Sends the ping now, so the test need not wait for a heartbeat interval.
        server.heartbeatNow();
        EXPECT_FALSE(next(*bob, "heartbeatPing").is_null());
        server.stop();
        // The link drops as in a crash: the client notices a failed read.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The state changes only once the client has noticed the broken link, some time after
        // stop() returns, hence the polling.
        while (bob->getState() != CustomState::CLOSED && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(bob->getState(), CustomState::CLOSED);
    }
    // Same directory and same port: the list fetched below can only come from what the first
    // server wrote to disk.
    DevServer again(options(port));
    again.start();
    auto bob = connect(again, b);
    bob->Send(frameText("fetchAllMessageContentList", {{"from", a.address}}));
    const auto list = next(*bob, "fetchAllMessageContentList");
    ASSERT_EQ(list["data"].size(), 1u);
    EXPECT_EQ(list["data"][0]["thash"], thash);
    // Decrypting with the recipient's seed and the key carried in the message shows that the
    // content survived, not just the hash.
    const auto m = list["data"][0].get<MessageData>();
    EXPECT_EQ(Libsodium::Decryption(m.transactional_data, m.nonce, b.seed, m.box_public_key),
              "hello+bob");
}

// An account that asks for a large list again and again and never takes the
// answers: the server cuts the connection once its outbox for it is full,
// instead of growing, and the client's queue stays under its cap.
TEST_F(Loopback, AReaderThatNeverReadsIsCutOffAndBothSidesStayBounded) {
    auto o = options();
    // 1,048,576 bytes. The 30 notes below hold 30 x 30,000 = 900,000 characters before encryption,
    // so a few untaken list answers are enough to pass this cap.
    o.maxOutboxBytes = 1 << 20;
    DevServer server(o);
    server.start();
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    {
        auto alice = connect(server, a);
        for (int i = 0; i < 30; ++i) {
            alice->Send(
                frameText("messaging", json(a.sign(a.message(b, std::string(30000, 'n'), now)))));
            // Waiting for each answer means that all 30 notes are accepted before Bob asks for
            // them.
            ASSERT_EQ(next(*alice, "messaging")["code"], 0);
        }
    }
    // Not counted, because Alice's connection may end while this one is registered: the count
    // could go from 1 to 1 and never rise above its earlier value, which would use up the full
    // wait in connectAccount.
    auto bob = connect(server, b, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Alice's connection may still be going and Bob's not yet counted.
    while (server.connectionCount() != 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Nothing here pops Bob's receive queue, so answers pile up first on the client and then in
    // the server's outbox.
    for (int i = 0; i < 200; ++i)
        bob->Send(frameText("fetchAllMessageContentList", {{"from", a.address}}));
    // This wait shares the 20 second deadline set before the one above.
    while (server.connectionCount() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.connectionCount(), 0u) << "the server closed the connection";
    EXPECT_EQ(bob->getState(), CustomState::CLOSED);
    EXPECT_LE(bob->receiveQueue().bytes(), WsClient::kMaxQueuedBytes);
    // Everyone else is still served.
    auto alice = connect(server, a);
    alice->Send(frameText("alivePing", json::object()));
    EXPECT_EQ(next(*alice, "alivePing")["code"], 0);
}

TEST_F(Loopback, UpgradeOnlyForAnAccountAddress) {
    DevServer server(options());
    server.start();
    WsClient client(sockets, "ws://" + server.host() + "/websocket/not-an-address");
    std::promise<bool> opened;
    client.Connect([&](std::exception_ptr e) { opened.set_value(!e); });
    // A refused handshake reaches the callback as an exception, which the lambda turns into false.
    EXPECT_FALSE(opened.get_future().get());
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST_F(Loopback, ClearFcmTokenOverHttp) {
    DevServer server(options());
    server.start();
    auto alice = connect(server, a);
    // The token contains a colon on purpose: the HTTP request below sends it as tok%3A1, so it
    // matches only if the server decodes the query.
    alice->Send(frameText("registerFcmToken", "tok:1"));
    EXPECT_EQ(next(*alice, "registerFcmToken")["code"], 0);

    // The three requests are in flight together and may complete in any order:
    // each answer is kept in its request's place.
    CurlHttpClient http;
    // Sized before the first request, so the callbacks can write to their slots without the vector
    // growing under them.
    std::vector<HttpResponse> got(3);
    std::size_t answered = 0;
    auto post = [&](std::size_t slot, const std::string& query) {
        HttpRequest r;
        r.url = "http://" + server.host() + query;
        // `slot` is copied because it is gone once post() returns, while the answer arrives later.
        // The captured locals live until the test ends.
        http.send(r, [&, slot](HttpResponse res) {
            got[slot] = std::move(res);
            ++answered;
        });
    };
    // One request for each outcome: a known address gives 200, a malformed one 400 and an unknown
    // path 404.
    post(0, "/clearFcmToken?address=" + a.address + "&token=tok%3A1");
    post(1, "/clearFcmToken?address=0x1kbogus&token=x");
    post(2, "/nothing");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answered < 3 && std::chrono::steady_clock::now() < until) {
        // The transfers are driven from this loop; without poll() the count would not reach 3.
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(answered, 3u);
    EXPECT_TRUE(got[0].completed);
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, "OK");
    EXPECT_EQ(got[1].status, 400);
    EXPECT_EQ(got[2].status, 404);
}

TEST_F(Loopback, HttpToAClosedPortCompletesWithAnError) {
    CurlHttpClient http;
    bool done = false;
    HttpResponse response;
    http.send({.method = "POST", .url = "http://127.0.0.1:1/clearFcmToken"}, [&](HttpResponse r) {
        done = true;
        response = r;
    });
    // A caller may rely on this: even a request that fails at once reports through a later poll(),
    // so state set up after send() is ready when the callback runs.
    EXPECT_FALSE(done) << "never from inside send()";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < until) http.poll();
    EXPECT_TRUE(done);
    // A transport failure is told by `completed` being false with an error text, unlike an HTTP
    // error status, which is an answer from a server.
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(Loopback, ServiceAccountFilesAreOwnerOnlyAndStable) {
    std::string address;
    {
        // The first server is gone at the end of this scope, so the files are examined at rest and
        // the second server can take them over.
        DevServer server(options());
        server.start();
        ASSERT_NE(server.serviceAccount(), nullptr);
        address = server.serviceAccount()->address;
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir.str() + "/service-seed").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((dir.str() + "/devserver.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(dir.str() + "/service-account.json");
    const auto j = json::parse(in);
    EXPECT_EQ(j["address"], address);
    // 64 hex digits are the 32 bytes of a box public key.
    EXPECT_EQ(j["boxPublicKey"].get<std::string>().size(), 64u);
    DevServer again(options());
    again.start();
    EXPECT_EQ(again.serviceAccount()->address, address) << "the seed is kept";
}

TEST_F(Loopback, TheServiceAccountAnswersANote) {
    DevServer server(options());
    server.start();
    const auto* service = server.serviceAccount();
    // Only the address and the public key are filled in. That is enough to encrypt a note to the
    // service, and this account is never asked to sign.
    Account serviceAsFriend;
    serviceAsFriend.address = service->address;
    serviceAsFriend.boxPublicKey = service->boxPublicKey;
    auto alice = connect(server, a);
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    alice->Send(frameText("messaging", json(a.sign(a.message(serviceAsFriend, "hi", now)))));
    // This push says that the service's reply is waiting, so the fetch after it does not race with
    // the reply.
    EXPECT_FALSE(next(*alice, "syncMessageList").is_null());
    alice->Send(frameText("fetchAllMessageContentList", {{"from", service->address}}));
    const auto list = next(*alice, "fetchAllMessageContentList")["data"];
    ASSERT_EQ(list.size(), 1u);
    const auto m = list[0].get<MessageData>();
    const auto text =
        Libsodium::Decryption(m.transactional_data, m.nonce, a.seed, m.box_public_key);
    // Spaces travel as plus signs in the note text, so the search string is written that way too.
    EXPECT_NE(text.find("Quorvel+reference+server"), std::string::npos) << text;
}

}  // namespace
}  // namespace qv::devserver
