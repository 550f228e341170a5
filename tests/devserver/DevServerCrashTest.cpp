// The server killed with SIGKILL while notes stream in: every note it had
// acknowledged is in its store afterwards, once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "devserver/DevServer.h"
#include "devserver/SqliteStore.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "server_link/WsClient.h"
#include "tests/devserver/ServerChild.h"
#include "tests/devserver/TestAccounts.h"

namespace qv::devserver {
namespace {

using json = nlohmann::ordered_json;
using qv::testing::Account;
using qv::testing::frameText;

// Loads a server running in a child process with signed notes from four senders, kills it with
// SIGKILL part way, and then compares its database with the answers received. The hashes of
// acknowledged notes are gathered in this process, so they outlive the child. The order matters:
// notes are signed first, all are sent before any answer is read, and the child is reaped before
// its database is opened here.
int64_t unixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(DevServerCrash, AcknowledgedNotesSurviveSigkillMidLoad) {
    qv::testing::TempDir dir;
    uint16_t port = 0;
    DevServerOptions options;
    options.dataDir = dir.str();
    options.serviceAccount = false;
    const pid_t child = qv::testing::startServerChild(options, port);
    ASSERT_GT(child, 0);
    ASSERT_NE(port, 0) << "the server child did not start";

    constexpr int kSenders = 4;
    // 4 x 400 makes 1600 notes in all. The kill is sent once 400 of them are acknowledged.
    constexpr int kNotes = 400;  // per sender: the kill comes well before the last
    const Account to = Account::make();
    std::vector<Account> from;
    std::vector<std::vector<std::string>> frames(kSenders), thashes(kSenders);
    for (int s = 0; s < kSenders; ++s) {
        from.push_back(Account::make());
        for (int i = 0; i < kNotes; ++i) {
            const auto env =
                from[s].sign(from[s].message(to, "note " + std::to_string(i), unixMs()));
            thashes[s].push_back(env.thash);
            frames[s].push_back(frameText("messaging", json(env)));
        }
    }
    auto sockets = std::make_shared<BeastWebSocketFactory>();
    std::vector<std::shared_ptr<WsClient>> clients;
    for (int s = 0; s < kSenders; ++s) {
        auto c = std::make_shared<WsClient>(
            sockets, "ws://127.0.0.1:" + std::to_string(port) + "/websocket/" + from[s].address);
        std::promise<bool> opened;
        // The callback holds the promise by reference, so the wait on the future below must stay
        // within this iteration.
        c->Connect([&](std::exception_ptr e) { opened.set_value(!e); });
        ASSERT_TRUE(opened.get_future().get());
        clients.push_back(c);
    }
    // Every note is sent at once; answers come in order, one per note.
    for (int s = 0; s < kSenders; ++s)
        for (const auto& f : frames[s]) clients[s]->Send(f);

    std::set<std::string> acknowledged;
    // answered[s] is the index of the note whose answer sender s gets next, and so also the number
    // of its notes acknowledged so far.
    std::vector<size_t> answered(kSenders, 0);
    bool killed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        bool any = false;
        for (int s = 0; s < kSenders; ++s)
            while (auto text = clients[s]->receiveQueue().tryPop()) {
                any = true;
                const auto f = json::parse(*text);
                // Frames of other topics are passed over without moving answered[s], which would
                // otherwise pair later answers with the wrong notes.
                if (f["type"] != "messaging") continue;
                ASSERT_EQ(f["code"], 0) << "a note was refused";
                ASSERT_EQ(f["data"], thashes[s][answered[s]]) << "answers follow the notes";
                acknowledged.insert(thashes[s][answered[s]++]);
            }
        // Tested only after every queue has been drained, so the count may already be past 400
        // when the signal goes out.
        if (!killed && acknowledged.size() >= kSenders * kNotes / 4) {
            ASSERT_EQ(::kill(child, SIGKILL), 0);
            killed = true;
            // Answers already in this process's sockets still count.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // `any` was set before the kill, so the exit test below must wait for a fresh pass
            // over the queues.
            continue;
        }
        if (killed && !any) break;
        if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(killed) << "too few notes acknowledged before the time ran out";
    int status = 0;
    // Reaping the child proves it is gone before its database is opened, and the status tells
    // death by signal from an ordinary exit.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    for (auto& c : clients) {
        c->Close();
        c->destroy();
    }
    EXPECT_LT(acknowledged.size(), static_cast<size_t>(kSenders * kNotes))
        << "the kill came after the load: it tested nothing";

    SqliteStore store(dir.str() + "/devserver.db");
    size_t kept = 0;
    for (int s = 0; s < kSenders; ++s) {
        const auto stored = store.messagesFrom(to.address, from[s].address);
        std::set<std::string> seen;
        for (const auto& m : stored) EXPECT_TRUE(seen.insert(m.thash).second) << "duplicated";
        // Answers follow the order of sending, so the first answered[s] hashes are exactly the
        // acknowledged ones.
        for (size_t i = 0; i < answered[s]; ++i)
            EXPECT_TRUE(seen.count(thashes[s][i])) << "acknowledged note " << i << " lost";
        kept += seen.size();
    }
    // More may be kept than acknowledged: a note can reach the store just before the kill while
    // its answer never reaches the client.
    EXPECT_GE(kept, acknowledged.size());
}

}  // namespace
}  // namespace qv::devserver
