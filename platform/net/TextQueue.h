#pragma once
// Whole texts handed from one thread to another, with a cap on the bytes
// waiting: a peer that sends faster than the other side takes must not grow
// memory without end.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace qv {

class TextQueue {
  public:
    explicit TextQueue(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    // False, and nothing queued, when the texts waiting would pass the cap.
    bool push(std::string text) {
        std::lock_guard lock(mutex_);
        if (text.size() > maxBytes_ - bytes_) return false;
        bytes_ += text.size();
        items_.push_back(std::move(text));
        return true;
    }
    std::optional<std::string> tryPop() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        std::string text = std::move(items_.front());
        items_.pop_front();
        bytes_ -= text.size();
        return text;
    }
    bool tryPop(std::string& out) {
        auto text = tryPop();
        if (!text) return false;
        out = std::move(*text);
        return true;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    std::size_t bytes() const {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    bool empty() const { return size() == 0; }
    void clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
        bytes_ = 0;
    }

  private:
    mutable std::mutex mutex_;
    const std::size_t maxBytes_;
    std::size_t bytes_ = 0;  // never above maxBytes_
    std::deque<std::string> items_;
};

}  // namespace qv
