// Two server instances on one PostgreSQL database, each with its own
// accounts connected: notes, send failures and point transfers cross from one
// instance to the other, and nothing is applied twice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "devserver/DevServer.h"
#include "devserver/Postgres.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/CurlHttpClient.h"
#include "server_link/WsClient.h"
#include "server_link/records/MessageData.h"
#include "tests/devserver/LoopbackClient.h"
#include "tests/devserver/PgTestDatabase.h"
#include "tests/devserver/TestAccounts.h"
#include "tests/support/TestWallet.h"
#include "wallet/WalletRequests.h"

namespace qv::devserver {
namespace {

using json = nlohmann::ordered_json;
using qv::testing::Account;
using qv::testing::frameText;
using Clock = std::chrono::steady_clock;

int64_t realNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class SharedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        QV_NEED_POSTGRES(db);
        for (auto* dir : {&dir1, &dir2}) {
            DevServerOptions o;
            o.dataDir = dir->str();
            o.store = db.url();
            o.serviceAccount = false;
            o.ioThreads = 2;
            o.unreadFailAfterMs = 3600 * 1000;
            o.nowMs = [this] { return realNowMs() + skewMs.load(); };
            servers.push_back(std::make_unique<DevServer>(o));
            servers.back()->start();
        }
    }
    void TearDown() override {
        for (auto& s : servers) s->stop();
    }

    std::shared_ptr<WsClient> connect(DevServer& server, const Account& who) {
        return qv::testing::connectAccount(sockets, server, who);
    }
    static json next(WsClient& client, const std::string& type,
                     std::chrono::milliseconds wait = std::chrono::seconds(20)) {
        return qv::testing::nextFrame(client, type, wait);
    }
    json ask(WsClient& client, const std::string& type, const json& data) {
        client.Send(frameText(type, data));
        return next(client, type);
    }
    // One wallet request to an instance, answered.
    json wallet(DevServer& server, const std::string& path, const json& record) {
        CurlHttpClient http;
        HttpResponse got;
        bool done = false;
        http.send(walletPost("http://" + server.host() + "/wallet", path, record),
                  [&](HttpResponse r) {
                      got = std::move(r);
                      done = true;
                  });
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!done && Clock::now() < until) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(got.completed) << got.error;
        return got.completed ? json::parse(got.body) : json();
    }
    std::string balance(DevServer& server, const Account& who) {
        const json r = wallet(server, "/getBalance",
                              json(buildGetBalance(test::walletKeys(who), realNowMs(), 0)));
        return r.contains("data") ? r["data"][0]["balance"].get<std::string>() : r.dump();
    }

    qv::testing::PgTestDatabase db;
    qv::testing::TempDir dir1, dir2;
    std::atomic<int64_t> skewMs{0};
    std::vector<std::unique_ptr<DevServer>> servers;
    std::shared_ptr<BeastWebSocketFactory> sockets = std::make_shared<BeastWebSocketFactory>();
    Account a = Account::make(), b = Account::make(), c = Account::make();
};

TEST_F(SharedStore, ANoteStoredByOneInstanceReachesTheRecipientOnAnother) {
    DevServer &one = *servers[0], &two = *servers[1];
    auto ann = connect(one, a);
    auto ben = connect(two, b);

    const auto env = a.sign(a.message(b, "across", realNowMs()));
    EXPECT_EQ(ask(*ann, "messaging", json(env))["code"], 0);
    EXPECT_FALSE(next(*ben, "syncMessageList").is_null()) << "told by the other instance";

    const auto counts = ask(*ben, "fetchAllMessageCountList", json::object());
    ASSERT_EQ(counts["data"].size(), 1u) << counts.dump();
    const auto list = ask(*ben, "fetchAllMessageContentList", {{"from", a.address}});
    ASSERT_EQ(list["data"].size(), 1u);
    const auto m = list["data"][0].get<MessageData>();
    EXPECT_EQ(m.thash, env.thash);
    EXPECT_EQ(Libsodium::Decryption(m.transactional_data, m.nonce, b.seed, m.box_public_key),
              "across");
    // The same signed note through the other instance is a replay.
    auto annOnTwo = connect(two, a);
    EXPECT_NE(ask(*annOnTwo, "messaging", json(env))["code"], 0);

    const auto read = b.sign(b.read(a.address, env.thash, realNowMs()));
    EXPECT_EQ(ask(*ben, "confirmMessage", json(read))["code"], 0);
    EXPECT_TRUE(ask(*ben, "fetchAllMessageCountList", json::object())["data"].empty());
}

TEST_F(SharedStore, AnUnreadNoteFailsOnceWhicheverInstancesSweep) {
    DevServer &one = *servers[0], &two = *servers[1];
    auto ann = connect(one, a);
    const auto first = a.sign(a.message(c, "never read", realNowMs()));
    EXPECT_EQ(ask(*ann, "messaging", json(first))["code"], 0);
    skewMs = 2 * 3600 * 1000;  // past the time a note may wait

    // Swept by the other instance: the sender hears of it all the same.
    two.sweepNow();
    EXPECT_FALSE(next(*ann, "syncSendFailedMessageList").is_null());
    one.sweepNow();

    // Both at once: one moves it, the other finds it gone.
    const auto second = a.sign(a.message(c, "nor this", realNowMs() + skewMs));
    EXPECT_EQ(ask(*ann, "messaging", json(second))["code"], 0);
    skewMs = 4 * 3600 * 1000;
    std::thread sweeping([&] { two.sweepNow(); });
    one.sweepNow();
    sweeping.join();
    EXPECT_FALSE(next(*ann, "syncSendFailedMessageList").is_null());
    EXPECT_TRUE(next(*ann, "syncSendFailedMessageList", std::chrono::milliseconds(300)).is_null())
        << "told once per note";
    const auto failed = ask(*ann, "fetchSendFailedMessageMap", json::object());
    ASSERT_EQ(failed["data"].size(), 1u) << "one recipient: " << failed.dump();
    EXPECT_EQ(failed["data"][c.address].size(), 2u) << failed.dump();
}

// The device's push channel is held by one instance, the note arrives at the
// other while its account is not connected: the push reaches the device. An
// account connected to any instance gets none.
TEST_F(SharedStore, APushReachesADeviceWhoseChannelAnotherInstanceHolds) {
    DevServer &one = *servers[0], &two = *servers[1];
    auto channel = qv::testing::openWebSocket(sockets, "ws://" + two.host() + "/push");
    channel->Send(frameText("hello", ""));
    const auto token = next(*channel, "token")["data"];
    ASSERT_TRUE(token.is_string());

    auto ben = connect(one, b);
    EXPECT_EQ(ask(*ben, "registerFcmToken", token)["code"], 0);
    ben->Close();
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (one.connectionCount() > 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto ann = connect(one, a);
    EXPECT_EQ(ask(*ann, "messaging", json(a.sign(a.message(b, "wake up", realNowMs()))))["code"],
              0);
    const auto push = next(*channel, "push");
    ASSERT_FALSE(push.is_null()) << "the instance holding the channel sent it";
    EXPECT_EQ(push["data"]["body"], "New note");

    // Connected to the other instance, Ben needs no push for the next note;
    // gone again, he gets one.
    ben = connect(two, b);
    EXPECT_EQ(ask(*ann, "messaging", json(a.sign(a.message(b, "seen", realNowMs()))))["code"], 0);
    EXPECT_FALSE(next(*ben, "syncMessageList").is_null());
    EXPECT_TRUE(next(*channel, "push", std::chrono::milliseconds(500)).is_null())
        << "he is online, on the other instance";
    ben->Close();
    const auto closed = Clock::now() + std::chrono::seconds(20);
    while (two.connectionCount() > 0 && Clock::now() < closed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ask(*ann, "messaging", json(a.sign(a.message(b, "away", realNowMs()))))["code"], 0);
    EXPECT_FALSE(next(*channel, "push").is_null());
}

// The links to PostgreSQL cut (a restart, a fail-over): each instance opens
// them again, and hears the others once more.
TEST_F(SharedStore, InstancesHearEachOtherAgainAfterTheirLinksWereCut) {
    DevServer &one = *servers[0], &two = *servers[1];
    auto ben = connect(two, b);
    PgConnection(db.url()).exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    auto ann = connect(one, a);
    // A request that finds its link gone is refused; the listener is back
    // within a second or two.
    bool heard = false;
    for (int i = 0; i < 40 && !heard; ++i) {
        ann->Send(frameText("messaging", json(a.sign(a.message(b, "again", realNowMs())))));
        heard = !next(*ben, "syncMessageList", std::chrono::milliseconds(250)).is_null();
    }
    EXPECT_TRUE(heard);
}

TEST_F(SharedStore, PointsMoveBetweenAccountsOnDifferentInstancesExactlyOnce) {
    DevServer &one = *servers[0], &two = *servers[1];
    ASSERT_EQ(balance(one, a), "1000");
    const json transfer =
        json(buildSendToken(test::walletKeys(a), b.address, "LT", 12.5, realNowMs(), 0));
    EXPECT_EQ(wallet(one, "/sendToken", transfer)["status"], "200");
    EXPECT_EQ(wallet(two, "/sendToken", transfer)["status"], "208") << "seen by the other";
    EXPECT_EQ(balance(two, b), "1012.5");
    EXPECT_EQ(balance(two, a), "987.5");

    // Many sends from one wallet through both instances at once: 987.5 points
    // hold 39 of 25, never more, and each signed transfer counts once.
    std::atomic<int> applied{0}, insufficient{0}, other{0};
    const int64_t base = realNowMs();  // distinct timestamps: distinct transfers
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                const json send = json(buildSendToken(test::walletKeys(a), c.address, "LT", 25,
                                                      base + t * 100 + i, 0));
                const std::string st = wallet(*servers[t % 2], "/sendToken", send)["status"];
                // The same transfer again through the other instance.
                const std::string again =
                    wallet(*servers[(t + 1) % 2], "/sendToken", send)["status"];
                if (again != "208") ++other;
                (st == "200" ? applied : st == "424" ? insufficient : other)++;
            }
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(applied, 39);
    EXPECT_EQ(insufficient, 48 - 39);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(balance(one, a), "12.5");
    EXPECT_EQ(balance(two, c), "1975");
}

}  // namespace
}  // namespace qv::devserver
