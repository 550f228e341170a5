#pragma once
// Settings of the reference server: messages and wallet.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qv::devserver {

struct DevServerOptions {
    std::string listenHost = "127.0.0.1";
    uint16_t port = 0;    // 0: any free port (see DevServer::port())
    std::string dataDir;  // the service account lives here, and the SQLite store
    // "sqlite:DIR" or "postgresql://…" (devserver/StoreLocation.h); empty: SQLite in dataDir.
    std::string store;
    std::string serviceSeedFile;  // empty: <dataDir>/service-seed
    bool serviceAccount = true;   // the built-in contact that answers notes

    int64_t heartbeatMs = 10000;                         // "heartbeatPing" to every connection
    int64_t timestampWindowMs = 10 * 60 * 1000;          // accepted skew of a signed chunk
    int64_t unreadFailAfterMs = 7LL * 24 * 3600 * 1000;  // then it is a send failure
    bool underMaintenance = false;                       // the answer to "serverChecking"
    bool updateAvailable = false;                        // the answer to "checkUpdate"

    // No reply frame is longer than the app reads (its frame limit): lists
    // carry their oldest entries that fit, the rest comes with a later request.
    std::size_t maxReplyBytes = 1 << 20;
    // Frames waiting for a connection that does not read; past it the
    // connection is closed.
    std::size_t maxOutboxBytes = 8 << 20;

    // The wallet server, under this path prefix on the same port.
    std::string walletPathPrefix = "/wallet";
    int64_t walletTimestampWindowMs = 10 * 60 * 1000;  // accepted skew of a signed wallet request
    std::string walletGrantPoints = "1000";  // credited once to a new address; "0": no grant

    // Unix milliseconds; empty: the system clock. Tests pass a clock they move.
    std::function<int64_t()> nowMs;
    bool logToStderr = false;
    // I/O threads serving the sockets; 0: one per core.
    unsigned ioThreads = 0;
};

}  // namespace qv::devserver
