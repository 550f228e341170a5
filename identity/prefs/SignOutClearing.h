#pragma once
// The local half of signing out: what is cleared, in this order. The shell
// calls it and then clears the push registration and closes the connection.
#include <functional>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace qv {

struct SignOutPieces {
    std::function<void()> resetFriendList;  // 1. in-memory friend list -> empty
    std::function<void()> resetPinPad;      // 2. PIN digits and both entries
    std::string friendFilePath;             // 3. "/FriendJson.json" in the data dir
    PreferenceStore* prefs = nullptr;       // 4. delete every key
};

// Runs all four steps even when one fails, so a failing file removal never
// leaves the account keys behind; the first failure is rethrown at the end.
void clearLocalStateForSignOut(const SignOutPieces& pieces);

}  // namespace qv
