#pragma once
// A "fetchAllMessageCountList" frame read straight from its text into the
// flat list, without a JSON document of every sender: at ten thousand
// senders the document costs more than the whole rest of an update. The
// rules are those of readCountMapAnswer on the frame's parsed data, with the
// same refusals as parseJson for the frame (malformed, nested too deep).
#include <optional>
#include <string_view>

#include "messaging/inbox/CountMap.h"

namespace qv {

// nullopt when the text is not a JSON object within the nesting bound.
std::optional<CountMapAnswer> readCountMapFrame(std::string_view frameText);

}  // namespace qv
