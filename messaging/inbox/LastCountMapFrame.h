#pragma once
// The count map's frames read against the last one. After every new note the
// server sends the whole map again (a megabyte at ten thousand senders), and
// all of it but a sender or two is the text of the frame before. Members whose
// text is unchanged, in an unchanged place in the map, are taken as they were
// read; only the others are read again. A change of any other shape is read
// whole, so every answer is exactly readCountMapFrame's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messaging/inbox/CountMap.h"
#include "messaging/inbox/CountMapFrame.h"

namespace qv {

class LastCountMapFrame {
  public:
    // readCountMapFrame(frameText), or nullptr where that is nullopt (the
    // last frame is then kept). Valid until the next read or forget.
    const CountMapAnswer* read(std::string_view frameText);
    // The link went down: the next frame is read whole.
    void forget();

    // The text and list kept for the next frame.
    size_t heldBytes() const;
    // Frames read whole so far, for lack of a last frame or of a change of a
    // shape read here.
    size_t wholeReads() const { return wholeReads_; }

  private:
    // False: the change is not of a shape read here.
    bool readChanges(std::string_view frameText);
    size_t wholeMembersMatching(std::string_view next, size_t at, size_t end, size_t q,
                                size_t j0) const;
    void hold(std::string_view frameText, const CountMapFrameLayout& layout);

    bool held_ = false;
    std::string text_;
    // Member i's text is [bounds_[i], bounds_[i + 1]): the spaces and the
    // comma before it, then "sender":{...}. bounds_[0] is just past the map's
    // "{", the last bound just past the last member.
    std::vector<size_t> bounds_;
    CountMapAnswer answer_;  // its entries are the members, one for one
    int64_t sum_ = 0;        // of the counts, before the total's saturation
    size_t wholeReads_ = 0;
};

}  // namespace qv
