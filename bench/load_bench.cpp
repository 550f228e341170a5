// Open-loop load on the reference server, which runs as its own program
// (quorvel-devserver) so that its CPU and memory are its own.
//
// BM_OpenLoop/rate:R offers R signed notes per second in all, spread evenly
// over QV_LOAD_CLIENTS connections (default 1,000), each to its neighbour,
// for QV_LOAD_SECONDS (default 4). Note j of the run is due at t0 + j/R
// whatever the server does: its latencies count from that due time, so a
// server that falls behind shows it instead of slowing the senders down.
// Figures: notes acknowledged per second, acknowledgement and delivery
// (due time -> the recipient hears "syncMessageList") p50/p99, the server's
// CPU, the client's CPU (its busiest thread says whether the client was the
// limit), and a bare request and its answer on the same server before the
// load.
//
// BM_IdleConnections/conns:N holds N connections that each made one request
// and had its answer, and reports the server's resident memory per
// connection (beyond 100 connections made first).
//
// QV_LOAD_STORE names the servers' store (a postgresql://… URL; by default
// each server's SQLite files in its own folder) and QV_LOAD_INSTANCES (default
// 1) how many servers share it: connection i talks to server i mod N, so with
// two every note crosses from one instance to the other. Across instances an
// instance's batch announces one "syncMessageList" per recipient however many
// of its notes it holds (the nudge asks for the whole list again), so there
// only the acknowledgements are counted and timed, and the pushes heard per
// note are reported.
//
// The client threads (QV_LOAD_THREADS, default 4) each run their own
// io_context over a share of the connections: one timer walks the share's
// schedule, reads and writes run on the same thread, no locks.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "bench/SignedNote.h"
#include "tests/devserver/TestAccounts.h"
#include "tests/support/TempDir.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using qv::testing::Account;

double envNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double pct(std::vector<float>& v, double q) {
    if (v.empty()) return 0.0;
    const auto k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// The server program (quorvel-devserver) in a process of its own, killed
// with the object; its CPU and memory from /proc.
class Server {
  public:
    explicit Server(const std::string& dataDir) {
        const std::string threads =
            std::to_string(static_cast<unsigned>(envNumber("QV_LOAD_SERVER_THREADS", 0)));
        std::vector<std::string> args = {
            QV_DEVSERVER_PROGRAM,   "--listen", "127.0.0.1:0", "--data-dir", dataDir,
            "--no-service-account", "--quiet"};
        if (threads != "0") args.insert(args.end(), {"--io-threads", threads});
        if (const char* store = std::getenv("QV_LOAD_STORE"); store && *store)
            args.insert(args.end(), {"--store", store});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "listening 127.0.0.1:PORT" once it serves.
        std::string line;
        char c = 0;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (line.rfind("listening ", 0) == 0 && colon != std::string::npos)
            port_ = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
    }
    ~Server() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const { return port_; }
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(in, line);
        // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 1; i <= 13 && rest >> field; ++i)
            if (i >= 12) ticks += std::atof(field.c_str());
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    double residentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6);
        return 0;
    }

  private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

// One client connection, driven by the thread that owns it.
struct Conn {
    explicit Conn(net::io_context& io) : ws(io) {}
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer in;
    int index = 0;
    std::vector<std::string> notes;  // signed, to the next connection
    std::deque<size_t> outbox;       // notes due and not yet written
    bool writing = false;
    size_t acked = 0, heard = 0;
};

// The connections of one client thread, and what it measured.
struct Share {
    net::io_context io{1};
    std::vector<std::unique_ptr<Conn>> conns;
    std::vector<std::pair<size_t, size_t>> schedule;  // (connection in share, note), by due time
    std::vector<float> ackMs, deliveryMs;
    size_t refused = 0, extra = 0, pending = 0, pushes = 0;
    double cpuSeconds = 0;
    Clock::time_point lastEvent;
};

struct Load {
    size_t clients = 0, perClient = 0;
    double rate = 0;
    bool coalesced = false;  // several instances: a push may stand for several notes
    Clock::time_point t0;
    Clock::time_point due(size_t conn, size_t k) const {
        const double j = static_cast<double>(k * clients + conn);
        return t0 +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(j / rate));
    }
};

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Opens every connection of a share, a few at a time so the listen queue
// never overflows; source addresses 127.0.0.2.. spread the ports.
void connectAll(Share& share, const std::vector<uint16_t>& ports,
                const std::vector<Account>& accounts) {
    size_t next = 0, open = 0;
    std::function<void()> one = [&] {
        if (next >= share.conns.size()) return;
        Conn& c = *share.conns[next++];
        auto& sock = beast::get_lowest_layer(c.ws).socket();
        sock.open(tcp::v4());
        sock.bind({net::ip::make_address_v4(0x7f000002u + static_cast<uint32_t>(c.index % 8)), 0});
        beast::get_lowest_layer(c.ws).async_connect(
            {net::ip::make_address_v4("127.0.0.1"), ports[c.index % ports.size()]},
            [&](beast::error_code ec) {
                if (ec) throw std::runtime_error("connect: " + ec.message());
                beast::get_lowest_layer(c.ws).socket().set_option(tcp::no_delay(true));
                c.ws.async_handshake("127.0.0.1", "/websocket/" + accounts[c.index].address,
                                     [&](beast::error_code e) {
                                         if (e)
                                             throw std::runtime_error("handshake: " + e.message());
                                         ++open;
                                         one();
                                     });
            });
    };
    for (int i = 0; i < 32; ++i) one();
    share.io.run();
    share.io.restart();
    if (open != share.conns.size()) throw std::runtime_error("connections not opened");
}

void writeNext(Share& share, Conn& c) {
    if (c.writing || c.outbox.empty()) return;
    c.writing = true;
    c.ws.async_write(net::buffer(c.notes[c.outbox.front()]),
                     [&share, &c](beast::error_code ec, std::size_t) {
                         if (ec) return;
                         c.writing = false;
                         c.outbox.pop_front();
                         writeNext(share, c);
                     });
}

void readNext(Share& share, Conn& c, const Load& load) {
    c.ws.async_read(c.in, [&share, &c, &load](beast::error_code ec, std::size_t) {
        if (ec) return;
        const auto now = Clock::now();
        const auto* p = static_cast<const char*>(c.in.data().data());
        const std::string_view f(p, c.in.size());
        auto ms = [&](Clock::time_point due) {
            return static_cast<float>(std::chrono::duration<double, std::milli>(now - due).count());
        };
        if (startsWith(f, R"({"type":"syncMessageList")")) {
            ++share.pushes;
            // One sender per recipient: its k-th push is the sender's k-th note
            // (across instances one push may stand for several: not timed).
            if (load.coalesced) {
                // counted in pushes only
            } else if (c.heard < load.perClient) {
                const size_t sender =
                    (static_cast<size_t>(c.index) + load.clients - 1) % load.clients;
                share.deliveryMs.push_back(ms(load.due(sender, c.heard++)));
                --share.pending;
            } else {
                ++share.extra;
            }
        } else if (startsWith(f, R"({"type":"messaging")")) {
            if (f.size() < 9 || f.substr(f.size() - 9) != R"("code":0})") ++share.refused;
            if (c.acked < load.perClient) {
                share.ackMs.push_back(ms(load.due(static_cast<size_t>(c.index), c.acked++)));
                --share.pending;
            } else {
                ++share.extra;
            }
        }
        c.in.clear();
        share.lastEvent = now;
        if (share.pending == 0) return share.io.stop();
        readNext(share, c, load);
    });
}

// Walks the share's schedule: every note due is queued on its connection.
void tick(Share& share, net::steady_timer& timer, size_t& at, const Load& load) {
    const auto now = Clock::now();
    while (at < share.schedule.size()) {
        const auto [ci, k] = share.schedule[at];
        Conn& c = *share.conns[ci];
        if (load.due(static_cast<size_t>(c.index), k) > now) break;
        c.outbox.push_back(k);
        writeNext(share, c);
        ++at;
    }
    if (at == share.schedule.size()) return;
    const auto [ci, k] = share.schedule[at];
    timer.expires_at(load.due(static_cast<size_t>(share.conns[ci]->index), k));
    timer.async_wait([&](beast::error_code ec) {
        if (!ec) tick(share, timer, at, load);
    });
}

// The bare round trip: "sendTimeOffsetGap" and its answer, one at a time.
std::vector<float> bareRoundTrips(Conn& c, int n) {
    std::vector<float> out;
    const std::string ask = R"({"type":"sendTimeOffsetGap","data":{"sendTimestamp":0},"code":0})";
    for (int i = 0; i < n; ++i) {
        const auto t = Clock::now();
        c.ws.write(net::buffer(ask));
        for (;;) {
            c.ws.read(c.in);
            const bool answer =
                startsWith({static_cast<const char*>(c.in.data().data()), c.in.size()},
                           R"({"type":"sendTimeOffsetGap")");
            c.in.clear();
            if (answer) break;
        }
        out.push_back(static_cast<float>(
            std::chrono::duration<double, std::milli>(Clock::now() - t).count()));
    }
    return out;
}

void raiseFileLimit() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
}

std::vector<std::unique_ptr<Share>> makeShares(size_t clients) {
    const size_t threads =
        std::max<size_t>(1, static_cast<size_t>(envNumber("QV_LOAD_THREADS", 4)));
    std::vector<std::unique_ptr<Share>> shares;
    for (size_t t = 0; t < threads; ++t) shares.push_back(std::make_unique<Share>());
    for (size_t i = 0; i < clients; ++i) {
        auto& s = *shares[i % threads];
        s.conns.push_back(std::make_unique<Conn>(s.io));
        s.conns.back()->index = static_cast<int>(i);
    }
    return shares;
}

void connectShares(std::vector<std::unique_ptr<Share>>& shares, const std::vector<uint16_t>& ports,
                   const std::vector<Account>& accounts) {
    std::vector<std::thread> threads;
    std::exception_ptr failed;
    std::mutex m;
    for (auto& s : shares)
        threads.emplace_back([&, share = s.get()] {
            try {
                connectAll(*share, ports, accounts);
            } catch (...) {
                std::lock_guard lock(m);
                failed = std::current_exception();
            }
        });
    for (auto& t : threads) t.join();
    if (failed) std::rethrow_exception(failed);
}

void BM_OpenLoop(benchmark::State& state) {
    raiseFileLimit();
    Load load;
    load.rate = static_cast<double>(state.range(0));
    load.clients = static_cast<size_t>(envNumber("QV_LOAD_CLIENTS", 1000));
    const double seconds = envNumber("QV_LOAD_SECONDS", 4);
    load.perClient = std::max<size_t>(
        1, static_cast<size_t>(load.rate * seconds / static_cast<double>(load.clients)));
    const qv::test::TempDir dir{"qv-load-bench"};
    std::vector<std::unique_ptr<Server>> servers;
    std::vector<uint16_t> ports;
    const auto instances =
        std::max<size_t>(1, static_cast<size_t>(envNumber("QV_LOAD_INSTANCES", 1)));
    const char* store = std::getenv("QV_LOAD_STORE");
    if (instances > 1 && !(store && *store))
        return state.SkipWithError("several instances need a shared QV_LOAD_STORE");
    load.coalesced = instances > 1;
    for (size_t i = 0; i < instances; ++i) {
        servers.push_back(std::make_unique<Server>(dir.str() + "/" + std::to_string(i)));
        if (!servers.back()->port()) return state.SkipWithError("a server did not start");
        ports.push_back(servers.back()->port());
    }
    auto serversCpu = [&] {
        double sum = 0;
        for (auto& s : servers) sum += s->cpuSeconds();
        return sum;
    };

    std::vector<Account> accounts(load.clients);
    for (auto& a : accounts) a = Account::make();
    auto shares = makeShares(load.clients);
    {
        // Signed beforehand, on every core: signing is the app's work, not the server's.
        std::vector<std::thread> signers;
        for (auto& s : shares)
            for (auto& c : s->conns) c->notes.resize(load.perClient);
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        std::atomic<size_t> next{0};
        for (unsigned t = 0; t < n; ++t)
            signers.emplace_back([&] {
                for (size_t i = next++; i < load.clients; i = next++) {
                    auto& c = *shares[i % shares.size()]->conns[i / shares.size()];
                    const Account& from = accounts[i];
                    const Account& to = accounts[(i + 1) % load.clients];
                    for (auto& note : c.notes) note = qv::bench::signedNote(from, to);
                }
            });
        for (auto& t : signers) t.join();
    }
    connectShares(shares, ports, accounts);
    auto bare = bareRoundTrips(*shares[0]->conns[0], 200);

    for (auto _ : state) {
        load.t0 = Clock::now() + std::chrono::milliseconds(50);
        const double serverCpu0 = serversCpu();
        std::vector<std::thread> threads;
        for (auto& s : shares) {
            for (size_t ci = 0; ci < s->conns.size(); ++ci) {
                readNext(*s, *s->conns[ci], load);
            }
            for (size_t k = 0; k < load.perClient; ++k)
                for (size_t ci = 0; ci < s->conns.size(); ++ci) s->schedule.emplace_back(ci, k);
            s->pending = (load.coalesced ? 1 : 2) * load.perClient * s->conns.size();
            threads.emplace_back([&load, share = s.get()] {
                const double cpu0 = threadCpuSeconds();
                net::steady_timer timer(share->io);
                size_t at = 0;
                tick(*share, timer, at, load);
                // Late answers count; past this, the rest is lost.
                net::steady_timer giveUp(share->io);
                giveUp.expires_at(load.due(load.clients - 1, load.perClient - 1) +
                                  std::chrono::seconds(20));
                giveUp.async_wait([share](beast::error_code ec) {
                    if (!ec) share->io.stop();
                });
                share->io.run();
                share->cpuSeconds = threadCpuSeconds() - cpu0;
            });
        }
        for (auto& t : threads) t.join();
        const double serverCpu = serversCpu() - serverCpu0;

        std::vector<float> ack, delivery;
        size_t refused = 0, extra = 0, missing = 0, pushes = 0;
        double clientCpu = 0, busiest = 0;
        Clock::time_point last = load.t0;
        for (auto& s : shares) {
            ack.insert(ack.end(), s->ackMs.begin(), s->ackMs.end());
            delivery.insert(delivery.end(), s->deliveryMs.begin(), s->deliveryMs.end());
            refused += s->refused;
            extra += s->extra;
            missing += s->pending;
            pushes += s->pushes;
            clientCpu += s->cpuSeconds;
            busiest = std::max(busiest, s->cpuSeconds);
            last = std::max(last, s->lastEvent);
        }
        const double wall = std::chrono::duration<double>(last - load.t0).count();
        state.SetIterationTime(wall);
        state.counters["offered_per_s"] = load.rate;
        state.counters["connections"] = static_cast<double>(load.clients);
        state.counters["instances"] = static_cast<double>(instances);
        state.counters["notes_per_s"] = static_cast<double>(ack.size()) / wall;
        state.counters["ack_p50_ms"] = pct(ack, 0.50);
        state.counters["ack_p99_ms"] = pct(ack, 0.99);
        if (!load.coalesced) {
            state.counters["p50_ms"] = pct(delivery, 0.50);
            state.counters["p99_ms"] = pct(delivery, 0.99);
        }
        state.counters["pushes_per_note"] =
            static_cast<double>(pushes) / static_cast<double>(std::max<size_t>(1, ack.size()));
        state.counters["bare_p50_ms"] = pct(bare, 0.50);
        state.counters["server_cores"] = serverCpu / wall;
        state.counters["client_cores"] = clientCpu / wall;
        state.counters["client_busiest"] = busiest / wall;
        state.counters["lost"] = static_cast<double>(missing);
        state.counters["duplicated"] = static_cast<double>(extra);
        if (refused) state.SkipWithError("notes were refused");
        if (missing || extra) state.SkipWithError("notes lost or duplicated");
    }
}
BENCHMARK(BM_OpenLoop)
    ->ArgName("rate")
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(15000)
    ->Arg(20000)
    ->Arg(30000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_IdleConnections(benchmark::State& state) {
    raiseFileLimit();
    const size_t n = static_cast<size_t>(state.range(0));
    constexpr size_t kWarm = 100;  // first connections: the server's pools are made
    const qv::test::TempDir dir{"qv-load-bench"};
    const Server server(dir.str());
    if (!server.port()) return state.SkipWithError("the server did not start");
    std::vector<Account> accounts(kWarm + n);
    for (auto& a : accounts) a = Account::make();
    for (auto _ : state) {
        auto say = [&](std::vector<std::unique_ptr<Share>>& shares, size_t offset) {
            for (auto& s : shares)
                for (auto& c : s->conns) c->index += static_cast<int>(offset);
            connectShares(shares, {server.port()}, accounts);
            for (auto& s : shares)
                for (auto& c : s->conns) bareRoundTrips(*c, 1);
        };
        auto warm = makeShares(kWarm);
        say(warm, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double before = server.residentKb();
        auto idle = makeShares(n);
        say(idle, kWarm);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double after = server.residentKb();
        state.counters["connections"] = static_cast<double>(n);
        state.counters["kb_per_conn"] = (after - before) / static_cast<double>(n);
        state.counters["server_rss_mb"] = after / 1024;
    }
}
BENCHMARK(BM_IdleConnections)
    ->ArgName("conns")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
