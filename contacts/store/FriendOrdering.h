#pragma once
// Culture-aware text rules for nicknames (ICU): list order as people expect it
// ("Alice", "bob", "carol"), and equality without regard to case.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "contacts/store/FriendInfo.h"

namespace qv {

// A new map with the entries ordered by NickName under the default locale's
// collator; entries with equal names keep their order.
FriendMap ArrangingList(const FriendMap& friends);

// Where a friend named `nickname` goes among `count` names in that order
// (`nameAt(i)` the i-th): after every name that does not sort after it, as
// ArrangingList would place a friend added last. log(count) comparisons, no
// collation key for the others.
size_t nicknamePlace(size_t count, const std::function<const std::string&(size_t)>& nameAt,
                     const std::string& nickname);

// The friend file's order: by nickname, the built-in contact (when one is
// configured) last and as configured.
FriendMap arrangedTable(const FriendMap& table, const std::optional<FriendInfo>& builtin);
// Whether `table` is already in that order (arrangedTable would return it
// unchanged); n - 1 comparisons, no copy.
bool isArranged(const FriendMap& table, const std::optional<FriendInfo>& builtin);

// Unicode case-folded comparison ("Bob" == "BOB", "Straße" == "STRASSE").
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace qv
