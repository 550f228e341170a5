#pragma once
// Process-wide values of the server link that outlive a screen: the server's
// clock offset and this device's push token. Reached as app.state<Global>().
#include <cstdint>
#include <mutex>
#include <string>

namespace qv {

struct Global {
    static constexpr int64_t SERVER_CLIENT_LATENCY_NOT_FETCHED = -9999999999;

    // Server clock minus device clock in ms, from "sendTimeOffsetGap". Main thread.
    int64_t serverClientLatency = SERVER_CLIENT_LATENCY_NOT_FETCHED;

    // The push token arrives on the push service's thread and is read on the
    // main thread, so it is only reached through these two.
    std::string currentFcmToken() const {
        std::lock_guard lock(tokenMutex_);
        return currentFcmToken_;
    }
    void setCurrentFcmToken(std::string token) {
        std::lock_guard lock(tokenMutex_);
        currentFcmToken_ = std::move(token);
    }

  private:
    mutable std::mutex tokenMutex_;
    std::string currentFcmToken_;
};

}  // namespace qv
