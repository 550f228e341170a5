#pragma once
// The inbox count map (sender address -> MessageCount) and the rules that
// turn a "fetchAllMessageCountList" answer into rows.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "messaging/common/JsonText.h"
#include "server_link/records/MessageCount.h"

namespace qv {

// Insertion-ordered, as the server listed it.
using CountMap = nlohmann::ordered_map<std::string, MessageCount>;

struct CountMapAnswer {
    // False when a value is not a MessageCount: the list is cleared, the total
    // is 0 and "NoMessage" keeps its state.
    bool readable = true;
    CountMap entries;   // empty when the data was not a JSON object
    int32_t total = 0;  // sum of the counts; 0 when not readable
};

CountMapAnswer readCountMapAnswer(const FrameValue& data);

// Sum of the counts, kept within 32 bits (an overflowing sum saturates).
int32_t totalCount(const CountMap& map);

// The same entries, newest last_timestamp first.
CountMap arrangeNewestFirst(const CountMap& map);

// The text of a row's "MessageInfoList": {"last_timestamp":...,"count":...}.
std::string messageInfoText(const MessageCount& count);

}  // namespace qv
