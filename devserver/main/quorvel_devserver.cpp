// quorvel-devserver --listen 127.0.0.1:PORT --data-dir DIR [--store STORE] [options]
// quorvel-devserver --data-dir DIR --grant ADDRESS POINTS   (credit, then exit)
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/StoreLocation.h"
#include "devserver/WalletServer.h"

namespace {

// Goes to stdout for --help, and to stderr under a reason when usage() refuses the command line.
const char* kUsage =
    R"(usage: quorvel-devserver --listen HOST:PORT --data-dir DIR [--store STORE] [options]
       quorvel-devserver --data-dir DIR [--store STORE] --grant ADDRESS POINTS [--grant ...]

The message server (WebSocket "/websocket/ADDRESS", POST "/clearFcmToken"), the
push service (WebSocket "/push": a device's token, and "New note" while its app
is away) and the wallet server (POST PREFIX"/getBalance", "/sendToken",
"/getTransaction", "/register/fcm", "/clear/fcm") on one port. State lives in
DIR: devserver.db (messages, push tokens and registrations), wallet.db (the
ledger: exact balances, history, push registrations), and the built-in
contact's seed.

  --store sqlite:DIR         devserver.db and wallet.db in DIR (the default: the data dir)
  --store postgresql://USER@HOST:PORT/DB?...
                             one PostgreSQL database, which any number of instances may
                             share (docs/deploy.md); the data dir keeps the seed only

Wallet requests are percent-encoded JSON bodies. Signed ones are verified: the
hash is the SHA-256 text of the inner text, the signature verifies with the
public key, that key's address is the sender, version "0.0.9", and the
timestamp is within the window (else status "777"). A transfer answers "200"
applied, "409" to itself, "424" insufficient balance, "422" bad amount
(not positive, more than 7 fraction digits, too large), "208" seen before
(replays change nothing), "401" bad hash/signature/key, "400" bad body.

  --service-seed-file FILE   seed of the built-in service account (default DIR/service-seed)
  --no-service-account       run without the built-in contact
  --heartbeat-ms N           "heartbeatPing" interval (default 10000)
  --io-threads N             threads serving the sockets (default: one per core)
  --timestamp-window-ms N    accepted clock skew of signed requests (default 600000)
  --unread-fail-after-ms N   unread messages become send failures (default 604800000)
  --under-maintenance        answer "serverChecking" with true
  --update-available         answer "checkUpdate" with true
  --quiet                    no diagnostic lines on stderr
  --wallet-path-prefix P     where the wallet is served (default /wallet; "" turns it off)
  --wallet-timestamp-window-ms N
                             accepted clock skew of signed wallet requests (default 600000)
  --wallet-grant POINTS      development grant: credited once to each new address on its
                             first signed request, as a "GetFreePrize" entry (default 1000;
                             0 turns it off)
  --grant ADDRESS POINTS     credit more points to an address (repeatable); without
                             --listen the server applies the grants and exits
  --help                     this text
)";

// Exit status 2 marks a wrong command line, apart from the 1 of a failed run. [[noreturn]] lets
// number() end in its catch block without returning a value. std::exit skips the destructors of
// main's locals, so call this only before the server exists.
[[noreturn]] void usage(const std::string& why) {
    std::cerr << "quorvel-devserver: " << why << "\n" << kUsage;
    std::exit(2);
}

// std::stoll stops at the first character it can't use, so the count of used characters must match
// the whole text: "10s" uses 2 of 3 and is refused. No digits at all, or a value beyond 64 bits,
// makes stoll throw and ends in the same usage message.
int64_t number(const std::string& flag, const std::string& text, int64_t least = 1) {
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < least) throw std::invalid_argument(text);
        return v;
    } catch (const std::exception&) {
        usage(flag + " needs a number of at least " + std::to_string(least));
    }
}

// The grants straight into the ledger, with no server running.
int applyGrants(const qv::devserver::DevServerOptions& o,
                const std::vector<std::pair<std::string, std::string>>& grants) {
    try {
        using qv::devserver::StoreLocation;
        // Without --store the ledger is the SQLite one in the data dir, which main has made sure
        // is not empty.
        const auto store = qv::devserver::openWalletStore(
            o.store.empty() ? StoreLocation{StoreLocation::Kind::Sqlite, o.dataDir}
                            : qv::devserver::parseStoreLocation(o.store));
        // The wallet keeps a reference to the store, so the store must be declared first and
        // outlive it.
        qv::devserver::WalletServer wallet(*store, o);
        int failed = 0;
        // A refused address doesn't stop the loop: the remaining grants are still tried, and the
        // exit status becomes 1.
        for (const auto& [address, points] : grants) {
            if (wallet.grant(address, points)) {
                std::cout << "granted " << points << " to " << address << "\n";
            } else {
                std::cerr << "quorvel-devserver: no grant for " << address << ": not an address\n";
                failed = 1;
            }
        }
        return failed;
    } catch (const std::exception& e) {
        std::cerr << "quorvel-devserver: cannot grant: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

// Reads the flags, then checks them together, and only then touches a store or a socket. Returns 0
// after --help, after grants that all succeeded or after a stop signal, and 1 when the server
// can't start or a grant without a server fails.
int main(int argc, char** argv) {
    qv::devserver::DevServerOptions o;
    // Set before the flags are read, so that --quiet can switch it off.
    o.logToStderr = true;
    std::string listen;
    std::vector<std::pair<std::string, std::string>> grants;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop's own step passes over it. It
        // may be empty, as in --wallet-path-prefix "". The reference a still names the flag
        // afterwards, because args doesn't change.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) usage(a + " needs a value");
            return args[++i];
        };
        // A value flag given twice keeps the last value, while --grant collects. The thread count
        // is capped at 1024 before the cast: 4294967297 would otherwise wrap to 1 in a 32-bit
        // unsigned.
        if (a == "--listen")
            listen = value();
        else if (a == "--data-dir")
            o.dataDir = value();
        else if (a == "--store")
            o.store = value();
        else if (a == "--service-seed-file")
            o.serviceSeedFile = value();
        else if (a == "--no-service-account")
            o.serviceAccount = false;
        else if (a == "--heartbeat-ms")
            o.heartbeatMs = number(a, value());
        else if (a == "--io-threads")
            o.ioThreads = static_cast<unsigned>(std::min<int64_t>(number(a, value()), 1024));
        else if (a == "--timestamp-window-ms")
            o.timestampWindowMs = number(a, value());
        else if (a == "--unread-fail-after-ms")
            o.unreadFailAfterMs = number(a, value());
        else if (a == "--under-maintenance")
            o.underMaintenance = true;
        else if (a == "--update-available")
            o.updateAvailable = true;
        else if (a == "--quiet")
            o.logToStderr = false;
        else if (a == "--wallet-path-prefix")
            o.walletPathPrefix = value();
        else if (a == "--wallet-timestamp-window-ms")
            o.walletTimestampWindowMs = number(a, value());
        else if (a == "--wallet-grant")
            o.walletGrantPoints = value();
        else if (a == "--grant") {
            // Read in a statement of its own: two value() calls among the arguments of one call
            // could run in either order and swap address and points.
            std::string address = value();
            grants.emplace_back(std::move(address), value());
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else
            usage("unknown argument " + a);
    }
    // An empty prefix turns the wallet off, and must be tested first because back() on an empty
    // string is undefined. The request paths bring their own leading slash, so the prefix may not
    // end in one; "/" alone is refused too.
    if (!o.walletPathPrefix.empty() &&
        (o.walletPathPrefix[0] != '/' || o.walletPathPrefix.back() == '/'))
        usage("--wallet-path-prefix wants a path like /wallet");
    // parsePointUnits refuses zero, so "0" is compared as text and "0.0" doesn't pass.
    // WalletServer's constructor would throw on the same values; here they become a usage message.
    if (o.walletGrantPoints != "0" && !qv::devserver::parsePointUnits(o.walletGrantPoints))
        usage("--wallet-grant wants an amount of points (at most 7 fraction digits) or 0");
    // All amounts are checked before the first is credited, so a typo in the third grant doesn't
    // leave two applied.
    for (const auto& [address, points] : grants)
        if (!qv::devserver::parsePointUnits(points))
            usage("--grant " + address + " wants an amount of points, not " + points);
    if (!o.store.empty()) {
        try {
            // Parsed here to refuse a bad location early and to borrow its folder: --store
            // sqlite:/tmp/qv alone also makes /tmp/qv the data dir. A PostgreSQL location names no
            // folder, so it still needs --data-dir.
            const auto at = qv::devserver::parseStoreLocation(o.store);
            if (o.dataDir.empty() && at.kind == qv::devserver::StoreLocation::Kind::Sqlite)
                o.dataDir = at.where;
        } catch (const std::invalid_argument&) {
            usage("--store wants sqlite:DIR or postgresql://...");
        }
    }
    // Has to follow the --store step, which may have filled in the data dir.
    if (o.dataDir.empty()) usage("--data-dir is required");
    if (listen.empty()) {
        if (grants.empty()) usage("--listen is required");
        return applyGrants(o, grants);
    }
    // Splits at the last colon, so a host with colons of its own stays whole: "[::1]:8080" gives
    // "[::1]" and "8080".
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos) usage("--listen wants HOST:PORT");
    o.listenHost = listen.substr(0, colon);
    const int64_t port = number("--listen", listen.substr(colon + 1), 0);  // 0: any free port
    // Must come before the cast to 16 bits, where 65536 would turn into 0 and quietly mean any
    // free port.
    if (port > 65535) usage("port out of range");
    o.port = static_cast<uint16_t>(port);

    // Wait for SIGINT / SIGTERM on this thread; the server thread must not take them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the signal mask, so this has to run before the server starts any. A
    // signal that arrives during start-up stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qv::devserver::DevServer server(o);
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "quorvel-devserver: cannot start: " << e.what() << "\n";
        return 1;
    }
    // Here a refused grant is only reported; the server keeps running and the exit status is
    // unaffected, unlike in applyGrants.
    for (const auto& [address, points] : grants)
        if (!server.grant(address, points))
            std::cerr << "quorvel-devserver: no grant for " << address << ": not an address\n";
    // The pointer is null when there is no service account, and then nothing is printed.
    if (const auto* service = server.serviceAccount())
        std::cerr << "quorvel-devserver: service account " << service->address << "\n";
    // std::endl flushes, so a parent process reading through a pipe sees this line before the
    // thread blocks in sigwait.
    std::cout << "listening " << server.host() << std::endl;
    int sig = 0;
    // Sleeps until either signal is pending. Both lead to the same orderly stop, so sig is not
    // looked at.
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
