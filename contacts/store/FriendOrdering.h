#pragma once
// Culture-aware text rules for nicknames (ICU): list order as people expect it
// ("Alice", "bob", "carol"), and equality without regard to case.
#include <string>
#include <string_view>

#include "contacts/store/FriendInfo.h"

namespace qv {

// A new map with the entries ordered by NickName under the default locale's
// collator; entries with equal names keep their order.
FriendMap ArrangingList(const FriendMap& friends);

// Unicode case-folded comparison ("Bob" == "BOB", "Straße" == "STRASSE").
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace qv
