#include "contacts/store/FriendTable.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

namespace qv {

namespace {
// Room for one more, growing as push_back would (reserve alone grows to the
// size asked, so every add would copy the whole vector).
template <class V>
void roomForOne(V& v) {
    if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 8);
}
}  // namespace

size_t FriendTable::hashOf(std::string_view address) {
    return std::hash<std::string_view>{}(address);
}

FriendTable::FriendTable(FriendMap arranged) : records_(std::move(arranged)) {
    order_.resize(records_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    byAddress_.reserve(records_.size());
    for (uint32_t i = 0; i < order_.size(); ++i)
        byAddress_.emplace_back(hashOf(record(i).first), i);
    std::sort(byAddress_.begin(), byAddress_.end());
}

std::vector<FriendTable::Hashed>::const_iterator FriendTable::firstWithHash(size_t hash) const {
    return std::lower_bound(byAddress_.begin(), byAddress_.end(), Hashed{hash, 0});
}

const FriendInfo* FriendTable::find(std::string_view address) const {
    const size_t h = hashOf(address);
    for (auto it = firstWithHash(h); it != byAddress_.end() && it->first == h; ++it) {
        const Entry& e = record(it->second);
        if (e.first == address) return &e.second;
    }
    for (const Hashed& a : added_) {
        if (a.first != h) continue;
        const Entry& e = record(a.second);
        if (e.first == address) return &e.second;
    }
    return nullptr;
}

const FriendInfo& FriendTable::at(std::string_view address) const {
    const FriendInfo* f = find(address);
    if (!f) throw std::out_of_range("no friend " + std::string(address));
    return *f;
}

void FriendTable::insert(size_t place, FriendInfo info) {
    const auto stored = static_cast<uint32_t>(records_.size());
    const Hashed hashed{hashOf(info.Address), stored};
    if (added_.size() >= kMergeAt) {
        // Once in kMergeAt adds: the pairs moved, still none of the records.
        std::sort(added_.begin(), added_.end());
        const auto middle = static_cast<std::ptrdiff_t>(byAddress_.size());
        byAddress_.insert(byAddress_.end(), added_.begin(), added_.end());
        std::inplace_merge(byAddress_.begin(), byAddress_.begin() + middle, byAddress_.end());
        added_.clear();
    }
    // Room first, so that nothing below throws once the records changed.
    roomForOne(order_);
    roomForOne(added_);
    std::string address = info.Address;
    // The vector's own emplace_back: the map's would look the key up first.
    static_cast<FriendMap::Container&>(records_).emplace_back(std::move(address), std::move(info));
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(place), stored);
    added_.push_back(hashed);
}

void FriendTable::undoInsert(size_t place) {
    added_.pop_back();  // the insert's own, whether or not it merged the others
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(place));
    records_.Container::pop_back();
}

FriendMap FriendTable::arranged() const {
    FriendMap out;
    auto& entries = static_cast<FriendMap::Container&>(out);
    // With room: a table made from it takes the next friend without a copy.
    entries.reserve(capacityFor(size()));
    for (const Entry& e : *this) entries.push_back(e);
    return out;
}

}  // namespace qv
