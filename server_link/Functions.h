#pragma once
// Time functions of the server link. Elapsed time is measured on the monotonic
// clock (a wall-clock change must not stop a time-out); wire timestamps use
// Unix time plus the server's offset.
#include <cstdint>
#include <ctime>

#include "platform/engine/Clock.h"

namespace qv::Functions {

// Milliseconds on the monotonic time line; only for elapsed-time measures.
inline int64_t CurrentMilliseconds(const Clock& clock) {
    return clock.monotonicMs();
}
// Unix time in milliseconds (UTC).
inline int64_t CurrentUTCMilliseconds(const Clock& clock) {
    return clock.unixMs();
}

// A server timestamp (microseconds since 1970 UTC) as the device's local time.
std::tm GetLocalTimeFromUnixTimestamp(double timestampMicros);

// Offset in ms added to the device's Unix time for a signed message
// transaction: 2000 until the server's offset is known, then offset + 700,
// never below -10000.
int64_t getTransactionTimestampOffset(int64_t serverClientLatency);
// The same for wallet requests, with no lower bound.
int64_t getWalletTransactionTimestampOffset(int64_t serverClientLatency);

// Microsecond timestamp of a signed chunk: (unix ms + offset) x 1000.
inline int64_t chunkTimestamp(int64_t unixMs, int64_t offsetMs) {
    return (unixMs + offsetMs) * 1000;
}

}  // namespace qv::Functions
