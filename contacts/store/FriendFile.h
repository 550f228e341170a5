#pragma once
// The text form of the friend table: one compact JSON object, address ->
// {"PublicKey","NickName","Tag","Address"}, UTF-8 as is. The same text is the
// plaintext of an exported list.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/store/FriendInfo.h"
#include "contacts/store/FriendTable.h"

namespace qv {

// Text that is not a friend table (not JSON, not an object of records, a member
// that is not a string).
struct FriendFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string serializeFriendList(const FriendMap& friends);
// The table in list order; as bytes, the file's content as written.
std::string serializeFriendList(const FriendTable& friends);
std::vector<uint8_t> friendFileBytes(const FriendTable& friends);

// Lenient reader of the own file: members of a record in any order, missing
// members stay "". Throws FriendFileError.
FriendMap parseFriendList(std::string_view text);

// Strict reader for text that comes from elsewhere (an import): as above, and
// every key is a 48-character address equal to its record's Address and every
// PublicKey is 64 hex characters. Throws FriendFileError saying what is wrong.
FriendMap parseImportedFriendList(std::string_view text);

}  // namespace qv
