#pragma once
// The system's notification area as far as this app is concerned. Both calls
// may come from any thread and never block for long.
#include <mutex>
#include <string>
#include <vector>

namespace qv {

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    virtual void show(const std::string& title, const std::string& body) = 0;
    // Removes every notification of the app, shown or scheduled.
    virtual void clearAll() = 0;
};

// The notification area of a run without a desktop (the headless driver, tests):
// keeps what is shown until it is cleared.
class InMemoryNotifications final : public LocalNotifications {
  public:
    struct Shown {
        std::string title;
        std::string body;
    };
    void show(const std::string& title, const std::string& body) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({title, body});
    }
    void clearAll() override {
        std::lock_guard lock(mutex_);
        shown_.clear();
        ++clears_;
    }
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    int clears() const {
        std::lock_guard lock(mutex_);
        return clears_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    int clears_ = 0;
};

}  // namespace qv
