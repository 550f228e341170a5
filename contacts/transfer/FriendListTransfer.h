#pragma once
// The encrypted friend-list text that moves a list to another device: the
// friend file's JSON, encrypted with EncryptString under a four-digit number.
#include <cstdint>
#include <string>

#include "contacts/store/FriendInfo.h"

namespace qv {

inline constexpr size_t kMaxExportedFriends = 1000;

// A number from 1000 to 9998 from libsodium's generator: it is a password.
uint32_t drawExportNumber();

struct ExportText {
    std::string text;     // Base64 ciphertext
    size_t included = 0;  // entries in it
    size_t leftOut = 0;   // entries beyond the limit
};

// The first `limit` entries of the table, in order, encrypted under password.
ExportText makeExportText(const FriendMap& friends, const std::string& password,
                          size_t limit = kMaxExportedFriends);

// Decrypts and checks an export. Throws CryptoError (not an export, wrong
// number) or FriendFileError (decrypts, but is not a friend list). Nothing is
// written here.
FriendMap readExportText(const std::string& text, const std::string& password);

}  // namespace qv
