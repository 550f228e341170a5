#pragma once
// The response time-out of the server connection, on the monotonic clock.
#include <cstdint>

#include "platform/engine/Clock.h"

namespace qv {

class Timer {
  public:
    Timer(const Clock& clock, int64_t timeout)
        : clock_(&clock), lastInvokeTime(clock.monotonicMs()), timeout(timeout) {}

    int64_t getElapsedTime() const { return clock_->monotonicMs() - lastInvokeTime; }
    // Strictly more than the time-out has passed since the last reset.
    bool isTimeOut() const { return timeout < getElapsedTime(); }
    void reset() { lastInvokeTime = clock_->monotonicMs(); }
    bool isTimeOutAndAutoReset() {
        if (!isTimeOut()) return false;
        reset();
        return true;
    }
    void updateTimeout(int64_t newTimeout) { timeout = newTimeout; }
    int64_t getTimeout() const { return timeout; }

  private:
    const Clock* clock_;
    int64_t lastInvokeTime;
    int64_t timeout;
};

}  // namespace qv
