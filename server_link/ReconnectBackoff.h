#pragma once
// How long to wait before the next connection attempt while the server stays
// unreachable: the first retry goes at once, then the wait doubles from 125 ms
// up to 2 s, so a refused port does not cost one attempt per fixed step.
#include <algorithm>
#include <cstdint>

namespace qv {

inline constexpr int64_t kMaxReconnectDelayMs = 2000;

// failures: links in a row that failed or did not stay up (see kStableLinkMs).
inline int64_t reconnectDelayMs(int failures) {
    if (failures <= 1) return 0;
    if (failures >= 6) return kMaxReconnectDelayMs;
    return std::min<int64_t>(kMaxReconnectDelayMs, int64_t{125} << (failures - 2));
}

}  // namespace qv
