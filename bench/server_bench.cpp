// The reference server under load: N loopback clients, each sending signed
// notes to its neighbour with a few notes in flight. Figures: notes per second
// acknowledged, and delivery latency (send -> the recipient hears
// "syncMessageList"), beside a bare request and its answer on the same server
// in the same run. QV_BENCH_NOTES sets the notes per client (default 20).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/SignedNote.h"
#include "devserver/DevServer.h"
#include "devserver/SqliteStore.h"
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
    std::vector<std::string> frames;      // signed notes to the next peer
    std::vector<Clock::time_point> sent;  // when each was sent
    size_t next = 0, acked = 0, heard = 0;
};

double pct(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void BM_DevServerNotes(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    constexpr size_t kInFlight = 4;  // notes a client sends before its first answer
    const char* notesEnv = std::getenv("QV_BENCH_NOTES");
    const size_t perClient = notesEnv ? static_cast<size_t>(std::max(1, std::atoi(notesEnv))) : 20;
    const test::TempDir tmp{"qv-server-bench"};
    const auto& dir = tmp.path();
    devserver::DevServerOptions o;
    o.dataDir = dir.string();
    o.serviceAccount = false;
    devserver::DevServer server(o);
    server.start();
    // Several client I/O threads, so the client side is not the limit.
    std::vector<std::shared_ptr<BeastWebSocketFactory>> sockets(4);
    for (auto& s : sockets) s = std::make_shared<BeastWebSocketFactory>();

    std::vector<Peer> peers(static_cast<size_t>(clients));
    for (size_t i = 0; i < peers.size(); ++i) {
        auto& p = peers[i];
        static_cast<testing::Account&>(p) = testing::Account::make();
        p.client = std::make_shared<WsClient>(sockets[i % sockets.size()],
                                              "ws://" + server.host() + "/websocket/" + p.address);
        std::promise<void> open;
        p.client->Connect([&open](std::exception_ptr) { open.set_value(); });
        open.get_future().wait();
    }
    // Start-up answers are not part of the load.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& p : peers)
        while (p.client->receiveQueue().tryPop()) {
        }

    // The reference: a bare request and its answer on an idle server.
    std::vector<double> bare;
    for (int i = 0; i < 200; ++i) {
        auto& c = *peers[0].client;
        const auto t0 = Clock::now();
        c.Send(R"({"type":"sendTimeOffsetGap","data":{"sendTimestamp":0}})");
        bool answered = false;
        while (!answered && msSince(t0) < 5000)
            if (auto text = c.receiveQueue().tryPop())
                answered = text->find("\"sendTimeOffsetGap\"") != std::string::npos;
        bare.push_back(msSince(t0));
    }

    std::vector<double> delivery;
    size_t acked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < peers.size(); ++i) {
            auto& p = peers[i];
            p.frames.clear();
            for (size_t k = 0; k < perClient; ++k)
                p.frames.push_back(bench::signedNote(p, peers[(i + 1) % peers.size()]));
            p.sent.assign(perClient, {});
            p.next = p.acked = p.heard = 0;
        }
        state.ResumeTiming();

        const size_t total = perClient * peers.size();
        size_t acks = 0, heard = 0;
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while ((acks < total || heard < total) && Clock::now() < giveUp) {
            for (size_t i = 0; i < peers.size(); ++i) {
                auto& p = peers[i];
                while (p.next < perClient && p.next < p.acked + kInFlight) {
                    p.sent[p.next] = Clock::now();
                    p.client->Send(p.frames[p.next++]);
                }
                // One sender per recipient: its k-th push is the sender's k-th note.
                auto& sender = peers[(i + peers.size() - 1) % peers.size()];
                while (auto text = p.client->receiveQueue().tryPop()) {
                    if (text->find("\"syncMessageList\"") != std::string::npos &&
                        p.heard < perClient) {
                        delivery.push_back(msSince(sender.sent[p.heard++]));
                        ++heard;
                    } else if (text->find("\"messaging\"") != std::string::npos) {
                        if (text->find("\"code\":0") == std::string::npos) {
                            state.SkipWithError("a note was refused");
                            return;
                        }
                        ++p.acked;
                        ++acks;
                    }
                }
            }
            std::this_thread::yield();
        }
        if (acks < total || heard < total) {
            state.SkipWithError("notes lost");
            break;
        }
        acked += acks;
    }
    state.counters["notes_per_s"] =
        benchmark::Counter(static_cast<double>(acked), benchmark::Counter::kIsRate);
    state.counters["p50_ms"] = pct(delivery, 0.50);
    state.counters["p99_ms"] = pct(delivery, 0.99);
    state.counters["bare_p50_ms"] = pct(bare, 0.50);
    for (auto& p : peers) {
        p.client->Close();
        p.client->destroy();
    }
    peers.clear();
    server.stop();
}
BENCHMARK(BM_DevServerNotes)
    ->ArgName("clients")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The heartbeat's two sweeps when nothing is due, on a store holding `n`
// waiting notes and `n` seen hashes: the cost should not follow the store's
// size, since the sweeps run every few seconds under the logic lock.
void BM_HeartbeatSweepNothingDue(benchmark::State& state) {
    const auto n = static_cast<int64_t>(state.range(0));
    const test::TempDir tmp{"qv-sweep-bench"};
    devserver::SqliteStore store((tmp.path() / "messages.db").string());
    constexpr int64_t kNow = 1'700'000'000'000;
    {
        devserver::Transactional::Transaction t(store);
        for (int64_t i = 0; i < n; ++i) {
            const std::string h = std::to_string(i * 7919 % n) + "-" + std::to_string(i);
            devserver::StoredMessage m;
            m.sender = "0x1ksender" + std::to_string(i % 1000);
            m.recipient = "0x1krecipient" + std::to_string(i % 997);
            m.envelope = "{}";
            m.data.thash = h;
            m.data.timestamp = kNow + i;
            m.receivedMs = kNow + i;
            store.addMessage(m);
            store.markSeen(h, kNow + i);
        }
        t.commit();
    }
    for (auto _ : state) {
        store.forgetSeenBefore(kNow - 1);
        benchmark::DoNotOptimize(store.receivedBefore(kNow - 1));
    }
}
BENCHMARK(BM_HeartbeatSweepNothingDue)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
