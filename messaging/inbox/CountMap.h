#pragma once
// The inbox count map (sender address -> MessageCount) and the rules that
// turn a "fetchAllMessageCountList" answer into rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "messaging/common/JsonText.h"
#include "server_link/records/MessageCount.h"

namespace qv {

struct CountEntry {
    std::string address;
    MessageCount count;
    bool operator==(const CountEntry& o) const {
        return address == o.address && count.count == o.count.count &&
               count.last_timestamp == o.count.last_timestamp;
    }
};
// One entry per sender, as the server listed them (a repeated sender keeps
// its first place and takes its last value).
using CountList = std::vector<CountEntry>;

struct CountMapAnswer {
    // False when a value is not a MessageCount: the list is cleared, the total
    // is 0 and "NoMessage" keeps its state.
    bool readable = true;
    CountList entries;  // empty when the data was not a JSON object
    int32_t total = 0;  // sum of the counts; 0 when not readable
};

// From the frame's data as a JSON value (see CountMapFrame.h for the reading
// straight from a frame's text).
CountMapAnswer readCountMapAnswer(const FrameValue& data);

// Sum of the counts, kept within 32 bits (an overflowing sum saturates).
int32_t totalCount(const CountList& list);

// Newest last_timestamp first; equal times keep their order. The server
// already lists them so, and then nothing moves.
void arrangeNewestFirst(CountList& list);
bool isNewestFirst(const CountList& list);

// The rows of `after` that differ from `before` at the same place: [first, last).
// An insertion or removal changes every row after it; rows past the end of
// the shorter list count as changed.
struct ChangedRows {
    size_t first = 0, last = 0;
};
ChangedRows changedRows(const CountList& before, const CountList& after);

// The text of a row's "MessageInfoList": {"last_timestamp":...,"count":...}.
std::string messageInfoText(const MessageCount& count);

}  // namespace qv
