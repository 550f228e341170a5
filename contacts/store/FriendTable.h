#pragma once
// The friend table in memory: the records (address -> FriendInfo), their list
// order (the file's: by nickname, the built-in contact last) and an index by
// address. A new friend is appended to the records and its place inserted
// into the order, so adding one moves no other record; a lookup by address
// is a binary search among hashes, not a walk through every friend.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "contacts/store/FriendInfo.h"

namespace qv {

class FriendTable {
  public:
    using Entry = FriendMap::value_type;

    // Room for the records of a table of n friends and some to come: a
    // friend added then is appended without moving every record.
    static size_t capacityFor(size_t n) { return n + n / 8 + 16; }

    FriendTable() = default;
    // `arranged` is taken in the order it has, as the list order.
    explicit FriendTable(FriendMap arranged);

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // The records as stored: a friend added since the table was made comes
    // after the others. For the list order use inOrder() or iterate the table.
    const FriendMap& records() const { return records_; }
    // The entry at `place` in list order.
    const Entry& inOrder(size_t place) const { return record(order_[place]); }
    // Where the entry at `place` in list order is among the records.
    size_t recordOf(size_t place) const { return order_[place]; }
    const Entry& record(size_t i) const {
        return *(records_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const FriendInfo* find(std::string_view address) const;
    bool contains(std::string_view address) const { return find(address) != nullptr; }
    size_t count(std::string_view address) const { return contains(address) ? 1 : 0; }
    // As a map's: throws std::out_of_range for an address not in the table.
    const FriendInfo& at(std::string_view address) const;

    // Adds a friend whose address is not in the table, at `place` in list order.
    void insert(size_t place, FriendInfo info);
    void append(FriendInfo info) { insert(size(), std::move(info)); }
    // Takes back the insert just made at `place`: the table is as before it.
    void undoInsert(size_t place);
    // A copy in list order.
    FriendMap arranged() const;

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;
        const_iterator() = default;
        const_iterator(const FriendTable* t, size_t i) : table_(t), place_(i) {}
        reference operator*() const { return table_->inOrder(place_); }
        pointer operator->() const { return &table_->inOrder(place_); }
        const_iterator& operator++() {
            ++place_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++place_;
            return before;
        }
        bool operator==(const const_iterator& o) const { return place_ == o.place_; }

      private:
        const FriendTable* table_ = nullptr;
        size_t place_ = 0;
    };
    // In list order.
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    using Hashed = std::pair<size_t, uint32_t>;  // (hash of the address, place in records_)
    static size_t hashOf(std::string_view address);
    std::vector<Hashed>::const_iterator firstWithHash(size_t hash) const;

    FriendMap records_;
    std::vector<uint32_t> order_;  // places in records_, in list order
    // Every address's hash with its place, by hash: 16 bytes a friend, where
    // a hash table's nodes or a copy of the addresses would take several times
    // that. The friends added since are in `added_`, in the order added, and
    // go into it kMergeAt at a time: an add moves none of the others.
    std::vector<Hashed> byAddress_;
    std::vector<Hashed> added_;
    static constexpr size_t kMergeAt = 64;
};

}  // namespace qv
