#pragma once
// A "fetchAllMessageCountList" frame read straight from its text into the
// flat list, without a JSON document of every sender: at ten thousand
// senders the document costs more than the whole rest of an update. The
// rules are those of readCountMapAnswer on the frame's parsed data, with the
// same refusals as parseJson for the frame (malformed, nested too deep).
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "messaging/inbox/CountMap.h"

namespace qv {

// nullopt when the text is not a JSON object within the nesting bound.
std::optional<CountMapAnswer> readCountMapFrame(std::string_view frameText);

// How the map lies in the frame's text, for a reader that reuses the parts of
// a frame that did not change (LastCountMapFrame.h).
struct CountMapFrameLayout {
    int rootMembers = 0;        // members of the frame object
    int dataMembers = 0;        // of them, those named "data"
    bool dataIsObject = false;  // the last "data" is an object (not JSON text)
    size_t senders = 0;         // that object's members, a repeated sender counted each time
    size_t dataBegin = 0;       // offset just past the object's "{"
    // Offset just past each member's value, for the values that are objects.
    std::vector<size_t> senderEnds;
};

// The same reading, and where the map lies in the text.
std::optional<CountMapAnswer> readCountMapFrame(std::string_view frameText,
                                                CountMapFrameLayout& layout);

// One member of a frame's map, as it reads there: the text between the map's
// "{" or a "," and the next "," or "}" ("sender":{"last_timestamp":..,
// "count":..} and spaces around it). nullopt unless the text is exactly one
// member whose value is a MessageCount.
std::optional<CountEntry> readCountMapMember(std::string_view memberText);

}  // namespace qv
