/*
 * Turns server microseconds into local calendar time and derives the millisecond offsets for
 * signed transactions from the server's clock offset.
 */
#include "server_link/Functions.h"

#include <algorithm>
#include <cmath>

#include "server_link/Global.h"

namespace qv::Functions {

std::tm GetLocalTimeFromUnixTimestamp(double timestampMicros) {
    const double ms = std::floor(timestampMicros / 1000.0);
    std::time_t seconds = static_cast<std::time_t>(std::floor(ms / 1000.0));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

int64_t getTransactionTimestampOffset(int64_t serverClientLatency) {
    // The sentinel must be tested first, or it would be clamped to -10000 like a real offset.
    if (serverClientLatency == Global::SERVER_CLIENT_LATENCY_NOT_FETCHED) return 2000;
    // For example, -12000 gives -11300, which is raised to -10000.
    return std::max<int64_t>(serverClientLatency + 700, -10000);
}

int64_t getWalletTransactionTimestampOffset(int64_t serverClientLatency) {
    if (serverClientLatency == Global::SERVER_CLIENT_LATENCY_NOT_FETCHED) return 2000;
    return serverClientLatency + 700;
}

}  // namespace qv::Functions
