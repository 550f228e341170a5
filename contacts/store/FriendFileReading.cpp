/*
 * Parses the text and, only if its order is not the file order, adds a rearranged copy; a parse
 * failure becomes `error`, with both tables left unset.
 */
#include "contacts/store/FriendFileReading.h"

#include <utility>

#include "contacts/store/FriendFile.h"
#include "contacts/store/FriendOrdering.h"

namespace qv {

FriendFileReading readFriendFileText(std::string_view text,
                                     const std::optional<FriendInfo>& builtin) {
    FriendFileReading out;
    try {
        out.table = parseFriendList(text);
    } catch (const FriendFileError& e) {
        out.error = e.what();
        return out;
    }
    if (!isArranged(*out.table, builtin)) out.arranged = arrangedTable(*out.table, builtin);
    return out;
}

}  // namespace qv
