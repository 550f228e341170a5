/*
 * Reads real time from the standard clocks; steady_clock has no fixed epoch, so only differences
 * between its readings mean anything.
 */
#include "platform/engine/Clock.h"

#include <chrono>

namespace qv {

int64_t RealClock::monotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t RealClock::unixMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace qv
