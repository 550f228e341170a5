// Messaging: the inbox opened and updated from a count map, the reading
// screen from the download answer to the text on the paper, the latency of a
// note from the sender's send to the recipient's count through the reference
// server, and the memory after reading many notes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/ResidentMemory.h"
#include "bench/RowScroller.h"
#include "contacts/store/SaveFriendData.h"
#include "devserver/DevServer.h"
#include "identity/crypto/Libsodium.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/inbox/CountMapFrame.h"
#include "messaging/inbox/LastCountMapFrame.h"
#include "messaging/inbox/SyncMessageList.h"
#include "messaging/read/SyncMessageInfo.h"
#include "messaging/sendfailed/SyncSendFailedMessageList.h"
#include "messaging/spam/SyncBlockedAccount.h"
#include "messaging/time/DeviceCulture.h"
#include "platform/json/BoundedJson.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "scenes/Scenes.h"
#include "server_link/Frame.h"
#include "server_link/Functions.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "server_link/ServerCommunication.h"
#include "server_link/SignedTransactions.h"
#include "server_link/WsClient.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAccount.h"

namespace qv {
namespace {

using json = nlohmann::ordered_json;

struct Account : test::TestAccount {
    static Account make() { return {TestAccount::fresh()}; }
};

void signIn(AppProcess& app, const Account& a) {
    app.prefs().SetString(prefkeys::MyAddress, a.address);
    app.prefs().SetString(prefkeys::MyPublicKey, a.publicKey);
    app.prefs().SetString(prefkeys::MyBoxPublicKey, a.boxPublicKey);
    UnlockedIdentity::of(app).MyPrivateKeyMemory = a.seed;
    app.state<DeviceCulture>() = {"en_US_POSIX", "UTC"};
}

std::unique_ptr<AppProcess> mainScenePhone(const Account& me) {
    auto app = AppProcess::inMemory();
    signIn(*app, me);
    app->network.reset();  // no reachability check: no connection is made without sockets
    registerScenes(app->scenes());
    app->scenes().loadSceneNow(kMainScene);
    return app;
}

std::string senderAddress(int i) {
    return "0x1k" + std::string(40 - std::to_string(i).size(), 'a') + std::to_string(i) + "beef";
}

// A count map of n senders newest first, as the server lists it, half of
// them friends; `top` (when >= 0) is moved to the top with one note more.
CountList countListOf(AppProcess& app, int n, int top = -1) {
    CountList list;
    list.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string address = senderAddress(i);
        list.push_back({address, {1700000000000000 + (n - i) * 1000000LL, 1 + i % 3}});
        if (i % 2 == 0)
            SaveFriendData::state(app).FriendList.append(
                {std::string(64, 'b'), "friend" + std::to_string(i), "TagBtn1", address});
    }
    if (top >= 0 && top < n) {
        CountEntry moved = list[static_cast<size_t>(top)];
        moved.count = {1700000000000000 + (n + 1) * 1000000LL, moved.count.count + 1};
        list.erase(list.begin() + top);
        list.insert(list.begin(), moved);
    }
    return list;
}

// The frame as it arrives: {"type":"fetchAllMessageCountList","data":{...},"code":0}.
std::string countFrameOf(const CountList& list) {
    json::object_t map;
    for (const CountEntry& e : list)
        map.json::object_t::Container::emplace_back(e.address, e.count);
    return json{{"type", "fetchAllMessageCountList"}, {"data", std::move(map)}, {"code", 0}}.dump();
}

constexpr const char* kInboxRows =
    "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";
constexpr const char* kInboxScroll = "MainCanvas/Message/MessageMain/Message Scroll View";

// Opening the inbox: the count map's frame in, from its text as it arrives,
// to the rows near the viewport, on an empty inbox with no frame before it
// (the first answer once linked): the whole frame is read.
void BM_InboxRebuild(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const std::string text = countFrameOf(countListOf(*app, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        clearInbox(*app);
        state.ResumeTiming();
        onCountMapFrame(*app, text);
        benchmark::DoNotOptimize(messagingState(*app).ReceivedMessageCount);
    }
    state.counters["rows"] =
        static_cast<double>(app->scenes().root()->at(kInboxRows).children().size());
    state.counters["frame_kb"] = static_cast<double>(text.size()) / 1000;
    // What the account keeps to read the next frame against (its text and list).
    state.counters["held_kb"] =
        static_cast<double>(app->account<LastCountMapFrame>().heldBytes()) / 1000;
}
BENCHMARK(BM_InboxRebuild)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The part every answer costs whatever changed, since the wire sends the
// whole map: the frame's text read into the flat list.
void BM_InboxCountMapParse(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const std::string text = countFrameOf(countListOf(*app, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto answer = readCountMapFrame(text);
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_InboxCountMapParse)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The inbox panel shown again while linked: it asks for the map, and the
// same frame comes back.
void BM_InboxShownAgain(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const std::string text = countFrameOf(countListOf(*app, static_cast<int>(state.range(0))));
    onCountMapFrame(*app, text);
    for (auto _ : state) {
        onCountMapFrame(*app, text);
        benchmark::DoNotOptimize(messagingState(*app).ReceivedMessageCount);
    }
}
BENCHMARK(BM_InboxShownAgain)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// One note more from a sender in the middle of the list, which moves it to
// the top: the answer of the count request it causes, from its text, read
// against the frame before it as the link's handler does.
void BM_InboxOneMoreNote(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const int n = static_cast<int>(state.range(0));
    const std::string texts[2] = {countFrameOf(countListOf(*app, n)),
                                  countFrameOf(countListOf(*app, n, n / 2))};
    onCountMapFrame(*app, texts[0]);
    bool flip = false;
    for (auto _ : state) {
        onCountMapFrame(*app, texts[flip = !flip]);
        benchmark::DoNotOptimize(messagingState(*app).ReceivedMessageCount);
    }
}
BENCHMARK(BM_InboxOneMoreNote)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same, the update alone: the read answer applied to the shown inbox
// (sort check, change found, the rows it moved written again).
void BM_InboxOneMoreNoteUpdate(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const int n = static_cast<int>(state.range(0));
    const CountMapAnswer answers[2] = {
        *readCountMapFrame(countFrameOf(countListOf(*app, n))),
        *readCountMapFrame(countFrameOf(countListOf(*app, n, n / 2)))};
    applyCountMap(*app, answers[0]);
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        CountMapAnswer next = answers[flip = !flip];
        state.ResumeTiming();
        applyCountMap(*app, std::move(next));
        benchmark::DoNotOptimize(messagingState(*app).ReceivedMessageCount);
    }
}
BENCHMARK(BM_InboxOneMoreNoteUpdate)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// Scrolling the inbox by one row's height, as a drag does.
void BM_InboxScrollOneRow(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const int n = static_cast<int>(state.range(0));
    applyCountMap(*app, *readCountMapFrame(countFrameOf(countListOf(*app, n))));
    View& root = *app->scenes().root();
    bench::RowScroller scroller(*app, root.at(kInboxScroll),
                                root.at(std::string(kInboxRows) + " Extent"));
    for (auto _ : state) scroller.step();
    state.counters["rows"] = static_cast<double>(root.at(kInboxRows).children().size());
}
BENCHMARK(BM_InboxScrollOneRow)->Arg(10)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The other lists on the row list, scrolled by one row's height: the
// send-failed list (arg 0) and the blocked list (arg 1) of n entries.
void BM_OtherListScrolled(benchmark::State& state) {
    Account me = Account::make();
    auto app = mainScenePhone(me);
    const bool blocked = state.range(0) == 1;
    const int n = static_cast<int>(state.range(1));
    json failed = json::object();
    std::string spam;
    for (int i = 0; i < n; ++i) {
        const std::string a = senderAddress(i), id = "t" + std::to_string(i);
        const json body = {{"timestamp", 1700000000000000 + i}};
        failed[a] = {
            {id,
             {{"transaction", body.dump()}, {"thash", id}, {"public_key", ""}, {"signature", ""}}}};
        spam += (i ? "," : "") + a;
    }
    if (blocked)
        onSpamUserList(*app, json(spam));
    else
        onSendFailedMessageMap(*app, failed);
    const std::string scrollPath =
        blocked ? "MainCanvas/Settings/Friends/BlockedAccountPanel/BlockedAccountList"
                : "MainCanvas/Message/SendFailedMessageList/Send Failed Scroll View";
    const std::string rowsPath =
        blocked ? "Viewport/BlockeAccountListPanel" : "Viewport/PanelForMessage";
    View& scroll = app->scenes().root()->at(scrollPath);
    bench::RowScroller scroller(*app, scroll, scroll.at(rowsPath + " Extent"));
    for (auto _ : state) scroller.step();
    state.counters["rows"] = static_cast<double>(scroll.at(rowsPath).children().size());
}
BENCHMARK(BM_OtherListScrolled)
    ->ArgNames({"blocked", "n"})
    ->ArgsProduct({{0, 1}, {10, 100, 10000}})
    ->Unit(benchmark::kMicrosecond);

// Download answer of one note -> decrypted, decoded text on the paper.
void BM_ReadingScreenDownloadToText(benchmark::State& state) {
    Account me = Account::make(), friendAccount = Account::make();
    auto app = mainScenePhone(me);
    SaveFriendData::state(*app).FriendList.append(
        {friendAccount.boxPublicKey, "Alice", "TagBtn2", friendAccount.address});
    SendMessageInput in;
    in.text = std::string(60, 'x') +
              " Gr\xC3\xBC\xC3\x9F"
              "e + 100% 'ok' " +
              std::string(60, 'y');
    in.myAddress = friendAccount.address;
    in.friendAddress = me.address;
    in.friendBoxPublicKey = me.boxPublicKey;
    in.myBoxPublicKey = friendAccount.boxPublicKey;
    in.nowUnixMs = 1700000000000;
    in.nonce = Libsodium::make_Nonce();
    QuorvelTransaction env = buildSendMessage(in, {friendAccount.seed, friendAccount.publicKey});
    auto chunk = json::parse(env.transaction).get<SendTransactionChunk>();
    json answer = json::array({MessageData{chunk.nonce, chunk.box_public_key,
                                           chunk.transactional_data, env.thash, chunk.timestamp}});
    View& see = app->scenes().root()->at("MainCanvas/Message/SeeMsg");
    app->prefs().SetString(prefkeys::OppAddress, friendAccount.address);
    app->prefs().SetString(prefkeys::OppNickName, "Alice");
    see.setActive(true);
    View& text = see.at("Paper/MsgText");
    for (auto _ : state) {
        onMessageContentList(*app, answer);
        benchmark::DoNotOptimize(text.text.data());
    }
    if (text.text != in.text) state.SkipWithError("the paper does not show the note");
}
BENCHMARK(BM_ReadingScreenDownloadToText)->Unit(benchmark::kMicrosecond);

// Two phones on the real clock against the reference server on loopback:
// A writes to B. Frames are paced at 60 per second; B's network input wakes
// it between frames. B is idle (the policy draws one frame in ten) unless
// `active` (typing: every frame drawn).
struct LoopbackPair {
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFrame = std::chrono::microseconds(16667);
    std::chrono::microseconds pace = kFrame;  // shorter: frames as fast as the road allows

    test::TempDir tmp{"qv-bench-msg"};
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<BeastWebSocketFactory> sockets = std::make_shared<BeastWebSocketFactory>();
    Account annKeys = Account::make(), benKeys = Account::make();
    std::unique_ptr<AppProcess> ann, ben;
    Clock::time_point last = Clock::now(), nextFrame = last + pace;

    explicit LoopbackPair(bool active) {
        devserver::DevServerOptions options;
        options.dataDir = (tmp.path() / "server").string();
        options.serviceAccount = false;
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        AppConfig config;
        config.messageServerHost = server->host();
        ann = AppProcess::onDisk(config, (tmp.path() / "ann").string(), false);
        ben = AppProcess::onDisk(config, (tmp.path() / "ben").string(), false);
        for (auto* p : {ann.get(), ben.get()}) {
            p->webSockets = sockets;
            registerScenes(p->scenes());
        }
        signIn(*ann, annKeys);
        signIn(*ben, benKeys);
        ann->prefs().SetString(prefkeys::FriendAddress, benKeys.address);
        ann->prefs().SetString(prefkeys::FriendBoxPublicKey, benKeys.boxPublicKey);
        ann->scenes().loadSceneNow(kMainScene);
        ben->scenes().loadSceneNow(kMainScene);
        ben->input.keyboardVisible = active;  // the policy draws every frame while typing
    }
    ~LoopbackPair() {
        ann.reset();
        ben.reset();
        server->stop();
    }

    void frame() {
        auto now = Clock::now();
        double dt = std::chrono::duration<double, std::milli>(now - last).count();
        last = now;
        ann->loop().frame(dt);
        ben->loop().frame(dt);
        ben->scheduler().sleepUntil(nextFrame);  // B's network input wakes it
        if (Clock::now() >= nextFrame) nextFrame += pace;
    }
    template <class Pred>
    bool runUntil(Pred pred, int ms) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!pred() && Clock::now() < end) frame();
        return pred();
    }
    static bool opened(AppProcess& p) {
        auto& c = ServerCommunication::shared(p).client;
        return c && c->getState() == CustomState::OPENED;
    }
    // Both linked and past their start-up answers.
    bool connect() {
        if (!runUntil([&] { return opened(*ann) && opened(*ben); }, 5000)) return false;
        runUntil([] { return false; }, 300);
        return true;
    }
    // A's compose screen sends `text` to B, as its send button does.
    void send(const std::string& text) {
        View& compose = ann->scenes().root()->at("MainCanvas/Contact/Write Message");
        compose.at("MsgInput").text = text;
        NetworkRequestEventHandler h(*ann);
        h.writeMessage = &compose;
        h.sendMessage();
    }
};

int notesFromEnv(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value ? std::max(1, std::atoi(value)) : otherwise;
}

// A's send to B's count on screen, B idle or active. The reference, in the
// same run: a bare request and its answer over the same kind of connection.
// QV_BENCH_NOTES sets the number of notes (1,000).
void BM_EndToEndSendToCount(benchmark::State& state) {
    using Clock = LoopbackPair::Clock;
    const int notes = notesFromEnv("QV_BENCH_NOTES", 1000);
    LoopbackPair pair(state.range(0) == 1);
    AppProcess& ben = *pair.ben;
    int before = 0;
    bool waiting = false;
    Clock::time_point sentAt, shownAt;
    ben.loop().draw = [&] {
        if (waiting && messagingState(ben).ReceivedMessageCount > before) {
            waiting = false;
            shownAt = Clock::now();
        }
    };
    if (!pair.connect()) {
        state.SkipWithError("no connection");
        return;
    }

    // The reference: one request and its answer on a bare client.
    std::vector<double> bare;
    {
        WsClient raw(pair.sockets,
                     "ws://" + pair.server->host() + "/websocket/" + pair.annKeys.address);
        std::atomic<bool> open{false};
        raw.Connect([&open](std::exception_ptr e) { open = !e; });
        auto until = Clock::now() + std::chrono::seconds(5);
        while (!open && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::string text;
        for (int i = 0; open && i < std::min(notes, 200); ++i) {
            auto t0 = Clock::now();
            raw.Send(buildFrame(
                "sendTimeOffsetGap",
                {{"sendTimestamp", Functions::CurrentUTCMilliseconds(pair.ann->clock())}}));
            // Its answer, past anything else the server sent meanwhile.
            bool answered = false;
            while (!answered && Clock::now() - t0 < std::chrono::seconds(5))
                if (raw.receiveQueue().tryPop(text))
                    answered = text.find("\"sendTimeOffsetGap\"") != std::string::npos;
            bare.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        raw.destroy();
    }

    std::vector<double> latencies;
    for (auto _ : state) {
        for (int i = 0; i < notes; ++i) {
            before = messagingState(ben).ReceivedMessageCount;
            waiting = true;
            sentAt = Clock::now();
            pair.send("note " + std::to_string(i));
            if (!pair.runUntil([&] { return !waiting; }, 5000)) {
                state.SkipWithError("a note did not arrive");
                break;
            }
            latencies.push_back(
                std::chrono::duration<double, std::milli>(shownAt - sentAt).count());
        }
    }
    auto pct = [](std::vector<double> v, double p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    };
    state.counters["p50_ms"] = pct(latencies, 0.50);
    state.counters["p99_ms"] = pct(latencies, 0.99);
    state.counters["bare_p50_ms"] = pct(bare, 0.50);
    state.counters["notes"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_EndToEndSendToCount)
    ->ArgName("active")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Notes received and read one by one, as a person does: A sends, B's inbox
// shows the sender, B opens the row (download, decrypt, the text on the
// paper), confirms, and the note is burnt on the server. Resident memory is
// taken after a warm-up of 100 notes and after QV_BENCH_READ_NOTES more
// (10,000). Both phones and the server live in this process: sqlite_growth_mb
// is what SQLite holds more by then, mostly the server's page cache over its
// replay guard (the hashes of each note and its read confirmation, kept for
// the timestamp window).
void BM_MemoryAfterReadingNotes(benchmark::State& state) {
    const int notes = notesFromEnv("QV_BENCH_READ_NOTES", 10000);
    const int warmUp = std::min(100, notes);
    LoopbackPair pair(false);
    pair.pace = std::chrono::milliseconds(1);  // what is measured is memory, not time
    AppProcess& ben = *pair.ben;
    if (!pair.connect()) {
        state.SkipWithError("no connection");
        return;
    }
    View& inbox = ben.scenes().root()->at(kInboxRows);
    const double before = bench::residentMb(false);
    auto readOne = [&](int i) {
        const std::string text = "note " + std::to_string(i) + std::string(100, 'x');
        pair.send(text);
        View* row = nullptr;
        if (!pair.runUntil(
                [&] {
                    row = inbox.find("InboxRow0");
                    return row && messagingState(ben).ReceivedMessageCount > 0;
                },
                5000))
            return false;
        row->get<SyncMessageInfo>()->TurnOnMsgPanel();  // the row's tap
        MessagingState& s = messagingState(ben);
        if (!pair.runUntil([&] { return s.views->MsgText && s.views->MsgText->text == text; },
                           5000))
            return false;
        s.reader->clickConfirmButton();
        return pair.runUntil(
            [&] {
                return !s.confirmPending && messageData(ben).empty() && s.ReceivedMessageCount == 0;
            },
            5000);
    };
    double start = 0, startTrimmed = 0, end = 0, endTrimmed = 0, startSqlite = 0, endSqlite = 0;
    int read = 0;
    for (auto _ : state) {
        for (; read < warmUp; ++read)
            if (!readOne(read)) break;
        start = bench::residentMb(false);
        startTrimmed = bench::residentMb(true);
        startSqlite = static_cast<double>(sqlite3_memory_used()) / 1e6;
        for (; read < warmUp + notes; ++read)
            if (!readOne(read)) break;
        end = bench::residentMb(false);
        endTrimmed = bench::residentMb(true);
        endSqlite = static_cast<double>(sqlite3_memory_used()) / 1e6;
    }
    if (read < warmUp + notes) state.SkipWithError("a note was not received and read");
    state.counters["notes"] = read - warmUp;
    state.counters["before_mb"] = before;
    state.counters["start_mb"] = start;
    state.counters["end_mb"] = end;
    state.counters["growth_mb"] = end - start;
    state.counters["held_growth_mb"] = endTrimmed - startTrimmed;
    state.counters["sqlite_growth_mb"] = endSqlite - startSqlite;
}
BENCHMARK(BM_MemoryAfterReadingNotes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
