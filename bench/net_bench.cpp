// The reference server relaying signed messages between 100 loopback clients:
// each round, every client sends one note to its neighbour; a round ends when
// every recipient has heard "syncMessageList". Latency is send -> that push.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/SignedNote.h"
#include "devserver/DevServer.h"
#include "identity/crypto/Libsodium.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "server_link/WsClient.h"
#include "server_link/records/QuorvelTransaction.h"
#include "tests/devserver/TestAccounts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAccount.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

struct Peer : testing::Account {
    std::shared_ptr<WsClient> client;
};

void BM_DevServerRelay100Clients(benchmark::State& state) {
    constexpr int kClients = 100;
    // Declared before the server, so it is destroyed after it: the data directory outlives the
    // server that uses it.
    const test::TempDir tmp{"qv-net-bench"};
    const auto& dir = tmp.path();
    devserver::DevServerOptions o;
    o.dataDir = dir.string();
    o.serviceAccount = false;
    devserver::DevServer server(o);
    server.start();
    auto sockets = std::make_shared<BeastWebSocketFactory>();

    std::vector<Peer> peers(kClients);
    for (auto& p : peers) {
        static_cast<testing::Account&>(p) = testing::Account::make();
        p.client = std::make_shared<WsClient>(sockets,
                                              "ws://" + server.host() + "/websocket/" + p.address);
        // The callback ignores its exception_ptr, so a failed attempt ends the wait as well.
        // Waiting inside the loop connects the peers one at a time and keeps `open` alive until
        // the callback has fired.
        std::promise<void> open;
        p.client->Connect([&open](std::exception_ptr) { open.set_value(); });
        open.get_future().wait();
    }

    std::vector<double> latenciesMs;
    int64_t relayed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> frames(kClients);
        // Signing happens while the timer is paused, so the round measures relaying and not
        // signatures.
        for (int i = 0; i < kClients; ++i)
            frames[i] = bench::signedNote(peers[i], peers[(i + 1) % kClients]);
        state.ResumeTiming();

        std::vector<Clock::time_point> sentAt(kClients);
        std::vector<bool> heard(kClients, false);
        for (int i = 0; i < kClients; ++i) {
            // Stored under the recipient, because the receiving loop looks the time up by its own
            // index r: sender 99 writes slot 0. It is taken before Send, so the cost of sending
            // counts towards the latency.
            sentAt[(i + 1) % kClients] = Clock::now();
            peers[i].client->Send(frames[i]);
        }
        int remaining = kClients;
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (remaining > 0 && Clock::now() < giveUp) {
            for (int r = 0; r < kClients; ++r) {
                while (auto text = peers[r].client->receiveQueue().tryPop()) {
                    // Only the first matching push of a recipient counts; repeats and other texts
                    // are drained and dropped, so `remaining` falls at most once per recipient.
                    if (heard[r] || text->find("\"syncMessageList\"") == std::string::npos)
                        continue;
                    heard[r] = true;
                    --remaining;
                    latenciesMs.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sentAt[r])
                            .count());
                }
            }
            std::this_thread::yield();
        }
        // SkipWithError does not leave the loop by itself. The break does, and the clients and the
        // server are still shut down below.
        if (remaining > 0) {
            state.SkipWithError("messages lost");
            break;
        }
        relayed += kClients;
    }
    state.counters["messages_per_s"] =
        benchmark::Counter(static_cast<double>(relayed), benchmark::Counter::kIsRate);
    std::sort(latenciesMs.begin(), latenciesMs.end());
    // Needs the sorted vector. The index is cut down to a whole number: 30 full rounds give 3000
    // samples, so 0.99 * 2999 = 2969.01 picks index 2969.
    auto pct = [&](double q) {
        return latenciesMs.empty() ? 0.0
                                   : latenciesMs[static_cast<size_t>(q * (latenciesMs.size() - 1))];
    };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    for (auto& p : peers) {
        p.client->Close();
        p.client->destroy();
    }
    peers.clear();
    server.stop();
}
BENCHMARK(BM_DevServerRelay100Clients)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
