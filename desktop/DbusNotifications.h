#pragma once
// The desktop's notification area through the freedesktop notification
// interface on the session bus. Calls are queued to a worker of its own, so
// neither the push channel's thread nor the main thread waits for the daemon.
// Where no bus or daemon answers (CI, Xvfb) the failure is logged once per
// outage and the app goes on. A new push replaces the one still showing.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/services/LocalNotifications.h"

struct DBusConnection;

namespace qv::desktop {

class DbusNotifications final : public LocalNotifications {
  public:
    // busAddress: empty for the session bus of the environment.
    explicit DbusNotifications(Log& log, std::string appName = "Quorvel",
                               std::string busAddress = {});
    ~DbusNotifications() override;  // what is still queued is dropped
    DbusNotifications(const DbusNotifications&) = delete;
    DbusNotifications& operator=(const DbusNotifications&) = delete;

    void show(const std::string& title, const std::string& body) override;
    void clearAll() override;
    // Returns once every call queued so far has been made (tests).
    void waitIdle();

  private:
    struct Op {
        bool clear = false;
        std::string title, body;
    };
    void run();
    bool connect();
    void disconnect();
    void notify(const Op& op);
    void closeAll();
    void failed(const std::string& what);

    Log& log_;
    std::string appName_;
    std::string busAddress_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Op> queue_;
    bool busy_ = false;
    bool stop_ = false;
    // Worker only.
    DBusConnection* bus_ = nullptr;
    std::vector<uint32_t> shown_;  // ids the daemon gave, for closing them
    bool reported_ = false;
    std::thread worker_;
};

}  // namespace qv::desktop
