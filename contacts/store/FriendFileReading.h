#pragma once
// The friend file's text read into the table the lists show, as a pure
// function: at start-up a large file is read by it on a worker thread, and
// the main thread only takes the result.
#include <optional>
#include <string>
#include <string_view>

#include "contacts/store/FriendInfo.h"

namespace qv {

struct FriendFileReading {
    // The file could not be read at all (StorageError): nothing to take.
    std::string readFailure;
    // The table as the file holds it; nullopt when the text is not a friend
    // table (`error` says why).
    std::optional<FriendMap> table;
    std::string error;
    // The table in file order (arrangedTable), when the file was not in it.
    std::optional<FriendMap> arranged;
};

FriendFileReading readFriendFileText(std::string_view text,
                                     const std::optional<FriendInfo>& builtin);

}  // namespace qv
