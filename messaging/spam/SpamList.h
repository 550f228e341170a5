#pragma once
// The blocked-accounts answer: addresses joined by ",", or {} when nobody is blocked.
#include <string>
#include <vector>

#include "messaging/common/JsonText.h"

namespace qv {

// Splits the text of the data at every "," (nothing trimmed, empty parts
// kept). No data or an empty text gives an empty list.
std::vector<std::string> splitSpamUserList(const FrameValue& data);

// True when the list makes no rows: empty, or its first element is "{}".
bool spamListIsEmpty(const std::vector<std::string>& list);

// The address part of a pasted unblock text: a text of exactly 48 characters
// is an address; otherwise the part before the first "+" (all of it without "+").
std::string unblockTarget(const std::string& typed);

}  // namespace qv
