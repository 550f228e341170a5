/*
 * Turns the server's counts into a list of inbox rows with a total, and finds which rows changed
 * between two lists. Reading keeps the order received and arranging is a separate step.
 * changedRows compares by position, so the order of both lists affects its result.
 */
#include "messaging/inbox/CountMap.h"

#include <algorithm>
#include <limits>

namespace qv {

CountMapAnswer readCountMapAnswer(const FrameValue& data) {
    CountMapAnswer answer;
    auto object = objectOf(data);
    if (!object) return answer;  // not an object: an empty map
    try {
        // The parser already kept one member per sender.
        answer.entries.reserve(object->size());
        for (auto& [address, value] : object->items())
            answer.entries.push_back({address, value.get<MessageCount>()});
    } catch (const nlohmann::ordered_json::exception&) {
        answer.readable = false;
        answer.entries.clear();
        return answer;
    }
    answer.total = totalCount(answer.entries);
    return answer;
}

int32_t totalCount(const CountList& list) {
    // Summed in 64 bits so that the clamp sees the true value: two counts of 2000000000 give
    // 4000000000, returned as 2147483647.
    int64_t sum = 0;
    for (const CountEntry& e : list) sum += e.count.count;
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(sum);
}

namespace {
bool newer(const CountEntry& a, const CountEntry& b) {
    // Strictly less, as the sort requires, so equal times are ties that stable_sort leaves in
    // order.
    return b.count.last_timestamp < a.count.last_timestamp;
}
}  // namespace

bool isNewestFirst(const CountList& list) {
    return std::is_sorted(list.begin(), list.end(), newer);
}

void arrangeNewestFirst(CountList& list) {
    if (!isNewestFirst(list)) std::stable_sort(list.begin(), list.end(), newer);
}

ChangedRows changedRows(const CountList& before, const CountList& after) {
    const size_t common = std::min(before.size(), after.size());
    size_t first = 0;
    while (first < common && before[first] == after[first]) ++first;
    if (first == before.size() && first == after.size()) return {first, first};
    // The same entries at the end, counted from each list's own end.
    size_t same = 0;
    // The bound keeps the shared end from overlapping the shared start when entries repeat.
    while (same < common - first &&
           before[before.size() - 1 - same] == after[after.size() - 1 - same])
        ++same;
    // From A B C to A X C the result is {1, 2}. From A B C to A N B C it is {1, 4}, because B and
    // C are equal but moved down a row.
    const size_t last = before.size() == after.size() ? after.size() - same : after.size();
    return {first, std::max(first, last)};
}

std::string messageInfoText(const MessageCount& count) {
    return nlohmann::ordered_json(count).dump();
}

}  // namespace qv
