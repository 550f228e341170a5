/*
 * Keeps three queues: timed tasks sorted by due time and then id, tasks for the end of the frame,
 * and tasks posted from other threads. The mutex guards only the posted queue, so the other two
 * rely on use from one thread. The run methods take work out of its queue before calling it, so a
 * task may schedule, cancel or post without disturbing the loop that runs it. Work added that way
 * waits for a later pass.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

namespace qv {

Scheduler::TaskId Scheduler::schedule(int64_t delayMs, Task task, bool persistent) {
    TaskId id = nextId_++;
    // The growing id breaks ties, so tasks due in the same millisecond run in the order they were
    // scheduled.
    timed_.emplace(std::make_pair(clock_.monotonicMs() + std::max<int64_t>(0, delayMs), id),
                   Timed{std::move(task), persistent});
    return id;
}

Scheduler::TaskId Scheduler::after(int64_t delayMs, Task task) {
    return schedule(delayMs, std::move(task), false);
}

Scheduler::TaskId Scheduler::afterPersistent(int64_t delayMs, Task task) {
    return schedule(delayMs, std::move(task), true);
}

// SceneManager::unload() calls this after teardown, so work queued by onDisable or onDestroy goes
// too. Posted tasks stay queued.
void Scheduler::dropSceneTasks() {
    for (auto it = timed_.begin(); it != timed_.end();)
        it = it->second.persistent ? std::next(it) : timed_.erase(it);
    endOfFrame_.clear();
}

void Scheduler::cancel(TaskId id) {
    for (auto it = timed_.begin(); it != timed_.end(); ++it) {
        if (it->first.second == id) {
            timed_.erase(it);
            return;
        }
    }
}

void Scheduler::atEndOfFrame(Task task) {
    endOfFrame_.push_back(std::move(task));
}

void Scheduler::post(Task task) {
    {
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(task));
    }
    postedCv_.notify_all();
}

void Scheduler::sleepUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(postMutex_);
    postedCv_.wait_until(lock, until, [this] { return !posted_.empty(); });
}

void Scheduler::runPosted() {
    std::deque<Task> batch;
    {
        std::lock_guard lock(postMutex_);
        // The swap lets the tasks run without the mutex, so a task may call post() itself without
        // deadlocking.
        batch.swap(posted_);
    }
    for (auto& t : batch) t();
}

void Scheduler::runDue() {
    // Tasks made due by a running task wait for the next pass, so a zero delay
    // means "next frame", never a loop within one frame.
    int64_t now = clock_.monotonicMs();
    // With a limit of 8, a task that schedules id 8 with delay 0 leaves it for the next pass,
    // while a due id 7 still runs.
    TaskId limit = nextId_;
    while (!timed_.empty()) {
        auto it = timed_.begin();
        if (it->first.first > now) break;
        auto found = timed_.end();
        // The search starts afresh for each task, because the one just run may have cancelled or
        // dropped entries.
        for (auto j = timed_.begin(); j != timed_.end() && j->first.first <= now; ++j)
            if (j->first.second < limit) {
                found = j;
                break;
            }
        if (found == timed_.end()) break;
        Task t = std::move(found->second.fn);
        timed_.erase(found);
        t();
    }
}

void Scheduler::runEndOfFrame() {
    std::deque<Task> batch;
    batch.swap(endOfFrame_);
    for (auto& t : batch) t();
}

bool Scheduler::hasDue() const {
    return !timed_.empty() && timed_.begin()->first.first <= clock_.monotonicMs();
}

int64_t Scheduler::msUntilNext() const {
    if (timed_.empty()) return -1;
    return std::max<int64_t>(0, timed_.begin()->first.first - clock_.monotonicMs());
}

void Scheduler::clear() {
    timed_.clear();
    endOfFrame_.clear();
    std::lock_guard lock(postMutex_);
    posted_.clear();
}

}  // namespace qv
