#pragma once
// Finds a friend by address without walking the table. The table is a vector
// in nickname order, so its own find compares the address with every friend
// before it: a list of 10,000 senders would pay that for every row it shows.
// The index holds each address's hash with its place, sorted by hash, and is
// built again on the first lookup after the table changed.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "contacts/store/FriendInfo.h"

namespace qv {

class FriendIndex {
  public:
    // `revision` changes with every change of the table's friends or their
    // order; a table moved to other storage or resized is noticed as well.
    const FriendInfo* find(const FriendMap& table, uint64_t revision, std::string_view address);

  private:
    void rebuild(const FriendMap& table, uint64_t revision);

    std::vector<std::pair<size_t, uint32_t>> places_;  // (hash of the address, place), by hash
    const void* data_ = nullptr;
    size_t size_ = 0;
    uint64_t revision_ = 0;
    bool built_ = false;
};

}  // namespace qv
