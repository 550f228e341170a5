#pragma once
#include <atomic>
#include <cstdint>

namespace qv {

// Two time lines: a monotonic one for elapsed-time measures (time-outs, waits)
// and the wall clock (Unix milliseconds) for timestamps that leave the device.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t monotonicMs() const = 0;
    virtual int64_t unixMs() const = 0;
    virtual bool isVirtual() const = 0;
};

class RealClock final : public Clock {
  public:
    int64_t monotonicMs() const override;
    int64_t unixMs() const override;
    bool isVirtual() const override { return false; }
};

// Time moves only when advanced: a 16 s time-out takes no wall time in tests.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(int64_t unixStartMs = 1767225600000)  // 2026-01-01T00:00:00Z
        : unixStart_(unixStartMs) {}
    int64_t monotonicMs() const override { return now_.load(); }
    int64_t unixMs() const override { return unixStart_ + now_.load(); }
    bool isVirtual() const override { return true; }
    void advance(int64_t ms) { now_ += ms; }
    void setUnixStart(int64_t ms) { unixStart_ = ms; }

  private:
    std::atomic<int64_t> now_{0};
    int64_t unixStart_;
};

}  // namespace qv
