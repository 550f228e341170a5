#pragma once
// Work that resumes on the main thread: after a delay, at the end of the frame,
// or posted from another thread. Everything runs in the order it became due.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/engine/Clock.h"

namespace qv {

class Scheduler {
  public:
    using Task = std::function<void()>;
    using TaskId = uint64_t;

    explicit Scheduler(const Clock& clock) : clock_(clock) {}

    // Timed and end-of-frame work belongs to the loaded scene and is dropped when
    // the scene changes (its components are gone); persistent work survives.
    TaskId after(int64_t delayMs, Task task);  // main thread only
    TaskId afterPersistent(int64_t delayMs, Task task);
    void cancel(TaskId id);
    void atEndOfFrame(Task task);  // main thread only
    void post(Task task);          // any thread
    // Sleeps until `until`, or less when work is posted meanwhile (network
    // input is handled when it arrives, not at the next planned frame).
    void sleepUntil(std::chrono::steady_clock::time_point until);

    // Main loop hooks.
    void runPosted();
    void runDue();
    void runEndOfFrame();
    bool hasDue() const;
    // Milliseconds until the next timed task, or -1 when there is none.
    int64_t msUntilNext() const;
    void clear();
    void dropSceneTasks();

  private:
    const Clock& clock_;
    TaskId nextId_ = 1;
    struct Timed {
        Task fn;
        bool persistent;
    };
    TaskId schedule(int64_t delayMs, Task task, bool persistent);
    std::multimap<std::pair<int64_t, TaskId>, Timed> timed_;
    std::deque<Task> endOfFrame_;
    mutable std::mutex postMutex_;
    std::condition_variable postedCv_;
    std::deque<Task> posted_;
};

}  // namespace qv
