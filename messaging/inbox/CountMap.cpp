#include "messaging/inbox/CountMap.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace qv {

CountMapAnswer readCountMapAnswer(const FrameValue& data) {
    CountMapAnswer answer;
    auto object = objectOf(data);
    if (!object) return answer;  // not an object: an empty map
    try {
        // The members are distinct: built as a list, with no lookup per entry.
        std::vector<std::pair<std::string, MessageCount>> entries;
        entries.reserve(object->size());
        for (auto& [address, value] : object->items())
            entries.emplace_back(address, value.get<MessageCount>());
        answer.entries = CountMap(entries.begin(), entries.end());
    } catch (const nlohmann::ordered_json::exception&) {
        answer.readable = false;
        answer.entries.clear();
        return answer;
    }
    answer.total = totalCount(answer.entries);
    return answer;
}

int32_t totalCount(const CountMap& map) {
    int64_t sum = 0;
    for (auto& [address, count] : map) sum += count.count;
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(sum);
}

CountMap arrangeNewestFirst(const CountMap& map) {
    std::vector<std::pair<std::string, MessageCount>> list(map.begin(), map.end());
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return b.second.last_timestamp < a.second.last_timestamp;
    });
    return CountMap(list.begin(), list.end());
}

std::string messageInfoText(const MessageCount& count) {
    return nlohmann::ordered_json(count).dump();
}

}  // namespace qv
