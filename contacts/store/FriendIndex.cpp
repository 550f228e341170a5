/*
 * Looks addresses up through a sorted list of hash and place pairs, rebuilt lazily when the table
 * no longer matches what was indexed.
 */
#include "contacts/store/FriendIndex.h"

#include <algorithm>
#include <functional>

namespace qv {

void FriendIndex::rebuild(const FriendMap& table, uint64_t revision) {
    const auto& entries = static_cast<const FriendMap::Container&>(table);
    places_.clear();
    places_.reserve(entries.size());
    const std::hash<std::string_view> hash;
    for (size_t i = 0; i < entries.size(); ++i)
        places_.emplace_back(hash(entries[i].first), static_cast<uint32_t>(i));
    std::sort(places_.begin(), places_.end());
    data_ = table.data();
    size_ = table.size();
    revision_ = revision;
    built_ = true;
}

const FriendInfo* FriendIndex::find(const FriendMap& table, uint64_t revision,
                                    std::string_view address) {
    // Swapping two friends in place leaves pointer and size as they were, so only the revision
    // reveals it.
    if (!built_ || revision != revision_ || table.data() != data_ || table.size() != size_)
        rebuild(table, revision);
    const auto& entries = static_cast<const FriendMap::Container&>(table);
    const size_t h = std::hash<std::string_view>{}(address);
    // Place 0 is the smallest second member, so the search lands on the first pair with this hash.
    auto it = std::lower_bound(places_.begin(), places_.end(), std::make_pair(h, uint32_t{0}));
    // Different addresses can share a hash, so each candidate's full address is compared before it
    // counts as found.
    for (; it != places_.end() && it->first == h; ++it) {
        const auto& entry = entries[it->second];
        if (entry.first == address) return &entry.second;
    }
    return nullptr;
}

}  // namespace qv
