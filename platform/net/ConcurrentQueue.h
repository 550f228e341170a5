/*
 * Guards a deque with one mutex, held only for a single operation, so a reader that finds nothing
 * returns at once instead of waiting for an item.
 */
#pragma once
// A FIFO that one thread fills and another drains without blocking.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace qv {

template <class T>
class ConcurrentQueue {
  public:
    void push(T value) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
    }
    std::optional<T> tryPop() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }
    // Leaves `out` untouched when the queue is empty.
    bool tryPop(T& out) {
        auto value = tryPop();
        if (!value) return false;
        out = std::move(*value);
        return true;
    }
    // A snapshot: the other thread may change the count before the caller uses it.
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    bool empty() const { return size() == 0; }
    void clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
};

}  // namespace qv
