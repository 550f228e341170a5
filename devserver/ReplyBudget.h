#pragma once
// Room left in one reply frame. The app drops a frame over its size limit and
// reconnects, so a list that outgrew the limit would be asked for, dropped and
// asked for again forever. Lists are therefore filled oldest entry first while
// they fit; the rest goes out with a later request, once the app has burnt or
// confirmed what it got.
#include <cstddef>
#include <string>

namespace qv::devserver {

class ReplyBudget {
  public:
    // The frame around the data: {"type":"...","data":...,"code":N}.
    ReplyBudget(std::size_t maxFrameBytes, const std::string& type)
        : left_(maxFrameBytes > type.size() + kFrameOverhead
                    ? maxFrameBytes - type.size() - kFrameOverhead
                    : 0) {}

    // Takes room for an entry of that many bytes (its separators included);
    // false, and the list is closed, when it does not fit.
    bool take(std::size_t bytes) {
        if (closed_ || bytes > left_) {
            closed_ = true;
            return false;
        }
        left_ -= bytes;
        return true;
    }
    bool truncated() const { return closed_; }

  private:
    static constexpr std::size_t kFrameOverhead = 48;  // braces, names, a 20-digit code
    std::size_t left_;
    bool closed_ = false;
};

}  // namespace qv::devserver
