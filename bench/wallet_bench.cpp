// The wallet: one signed "/sendToken" body built beside the bare signature it
// contains, and the reference server applying transfers from 100 loopback
// clients (each round every client sends one transfer to its neighbour over
// its own HTTP exchange; latency is post -> reply).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "devserver/DevServer.h"
#include "identity/crypto/Libsodium.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "platform/net/CurlHttpClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWallet.h"
#include "wallet/HistoryList.h"
#include "wallet/WalletRequests.h"
#include "wallet/WalletState.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

// Wall-clock milliseconds for the request timestamps; latencies use the steady Clock, which a
// change of system time cannot disturb.
int64_t unixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

WalletKeys newWallet() {
    return test::walletKeys(test::TestAccount::fresh());
}

// Measures building and signing alone: the request is never sent, so the URL needs no server
// behind it.
void BM_SendTokenBody(benchmark::State& state) {
    const WalletKeys me = newWallet(), you = newWallet();
    int64_t now = unixMs();
    for (auto _ : state) {
        const auto t = buildSendToken(me, you.address, "LT", 1234.5, ++now, 2000);
        auto request = walletPost("http://127.0.0.1:8787/wallet", walletpath::SendToken,
                                  nlohmann::ordered_json(t));
        benchmark::DoNotOptimize(request.body);
    }
}
BENCHMARK(BM_SendTokenBody);

void BM_BareSignature(benchmark::State& state) {
    const WalletKeys me = newWallet();
    // Hashed once outside the loop, which leaves the signature as the only work timed.
    const std::string hash = Libsodium::SHA256Hash("x");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Libsodium::make_signature(hash, me.signer.privateKey, me.signer.publicKey));
}
BENCHMARK(BM_BareSignature);

void BM_WalletServerTransfers100Clients(benchmark::State& state) {
    constexpr int kClients = 100;
    const test::TempDir tmp{"qv-wallet-bench"};
    const auto& dir = tmp.path();
    devserver::DevServerOptions o;
    o.dataDir = dir.string();
    o.serviceAccount = false;
    o.walletGrantPoints = "1000000";
    devserver::DevServer server(o);
    server.start();
    const std::string url = "http://" + server.host() + "/wallet";

    std::vector<WalletKeys> wallets(kClients);
    for (auto& w : wallets) w = newWallet();
    CurlHttpClient http;  // one multi handle, 100 exchanges in flight at once
    // The first balance request of each wallet brings its grant.
    int granted = 0;
    // The exchanges overlap, and the poll loop below runs until none is pending, so `granted` is
    // final before it is compared. It counts completed exchanges without looking at the replies.
    for (auto& w : wallets)
        http.send(walletPost(url, walletpath::GetBalance,
                             nlohmann::ordered_json(buildGetBalance(w, unixMs(), 0))),
                  [&granted](HttpResponse r) { granted += r.completed ? 1 : 0; });
    while (http.pending() > 0) http.poll();
    // Raised before the loop, the error makes the benchmark run no iterations; control still
    // reaches the counters and server.stop().
    if (granted != kClients) state.SkipWithError("grants failed");

    std::vector<double> latenciesMs;
    int64_t applied = 0, step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<HttpRequest> requests;
        // Added to the clock below, so a wallet's transfers in two rounds carry different
        // timestamps even when both are built within the same millisecond.
        ++step;
        // The transfers form a ring: wallet 0 pays wallet 1 and wallet 99 pays wallet 0, so each
        // wallet pays once and is paid once a round.
        for (int i = 0; i < kClients; ++i)
            requests.push_back(walletPost(url, walletpath::SendToken,
                                          nlohmann::ordered_json(buildSendToken(
                                              wallets[i], wallets[(i + 1) % kClients].address, "LT",
                                              1, unixMs() + step, 0))));
        state.ResumeTiming();

        int ok = 0;
        for (auto& request : requests) {
            const auto sentAt = Clock::now();
            // sentAt is copied because it ends with this pass of the loop, while the reply may
            // arrive later; `ok` and latenciesMs are captured by reference and outlive the poll
            // loop that waits for the replies.
            http.send(std::move(request), [&, sentAt](HttpResponse r) {
                latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sentAt).count());
                // The body must match to the byte, so a completed exchange with another answer is
                // not counted.
                ok += r.completed && r.body == R"({"status":"200"})" ? 1 : 0;
            });
        }
        while (http.pending() > 0) http.poll();
        if (ok != kClients) {
            state.SkipWithError("transfers refused");
            break;
        }
        applied += kClients;
    }
    state.counters["transfers_per_s"] =
        benchmark::Counter(static_cast<double>(applied), benchmark::Counter::kIsRate);
    std::sort(latenciesMs.begin(), latenciesMs.end());
    auto pct = [&](double q) {
        return latenciesMs.empty() ? 0.0
                                   : latenciesMs[static_cast<size_t>(q * (latenciesMs.size() - 1))];
    };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    server.stop();
}
BENCHMARK(BM_WalletServerTransfers100Clients)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// The history list while scrolling: a history of N entries loaded in pages of
// 25, then one frame per row scrolled, back and forth over the first 2,000
// rows. The list keeps ten row views, so a frame costs the same for any N.
void BM_HistoryScrollFrame(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    auto app = qv::AppProcess::inMemory();
    qv::InfiniteScroll* list = nullptr;
    qv::ItemControllerLimited* limited = nullptr;
    qv::View* scroll = nullptr;
    // The callback builds the scene and fills in `scroll`, `list` and `limited`, so they are null
    // until loadSceneNow(9) has run.
    app->scenes().registerScene(9, [&](qv::View& root, qv::AppProcess& a) {
        scroll = &qv::ui::scrollArea(root, "History", {}, {374, 500});
        qv::View& content = qv::ui::node(scroll->at("Viewport"), "Content", {}, {374, 0});
        qv::View& proto =
            qv::ui::button(content, "ItemPrototype", "", {}, {358, 56}, qv::ui::kWhite);
        for (const char* t : {"DateText", "AmountText", "SendToText"})
            qv::ui::text(proto, t, "", {}, {100, 20});
        proto.add<qv::Item>(a);
        list = &content.add<qv::InfiniteScroll>(a);
        list->itemPrototype = &proto;
        limited = &content.add<qv::ItemControllerLimited>(a);
        limited->srPanel = scroll;
    });
    app->scenes().loadSceneNow(9);
    list->initInfiniteScroll();
    auto& history = qv::WalletDataManager::Instance(*app).m_listDataForTransferDetail;
    for (size_t i = 0; i < n; ++i) {
        history.push_back({"0x1kpeer", 1.7e15 - 1e6 * static_cast<double>(i),
                           i % 2 ? "Deposit" : "Withdrawal", static_cast<double>(i + 1)});
        // Grows the list page by page, the last page possibly short: 30 entries would call the
        // setup at 25 and at 30.
        if (history.size() % 25 == 0 || i + 1 == n) {
            limited->max = static_cast<int>(history.size());
            limited->OnPostSetupItems();
        }
    }
    app->loop().runFor(16, 16);
    // The hidden height: rows are 56 high and the view 500, so 100 entries give 5600 - 500 = 5100.
    const float range = static_cast<float>(n) * 56.f - 500.f;
    // Stopping ten rows before the end keeps the offset within that range: for 100 entries row 90
    // is at 5040 of 5100, while 100,000 entries stop at 2000.
    const long rows = std::min<long>(static_cast<long>(n) - 10, 2000);
    long row = 0, step = 1;
    for (auto _ : state) {
        row += step;
        // Turns round at either end, so `row` stays between 0 and `rows` however many iterations
        // run.
        if (row >= rows || row <= 0) step = -step;
        // Position 1 is the top and falls towards 0: with 100 entries, row 1 gives 1 - 56 / 5100,
        // about 0.989.
        scroll->normalizedPosition = {0, 1 - static_cast<float>(row) * 56.f / range};
        app->loop().runFor(16, 16);
    }
    state.counters["row_views"] = static_cast<double>(list->itemList.size());
    state.counters["top_item"] = list->currentItemNo;  // the recycling did run
}
BENCHMARK(BM_HistoryScrollFrame)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
