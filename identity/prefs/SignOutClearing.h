#pragma once
// The local half of signing out: what is cleared, in this order. The shell
// calls it and then clears the push registration and closes the connection.
//
// A sign-out cut short at any point (a crash, a power loss, a failing store)
// never leaves a mixed state: the pending mark ("SignOutPending") is stored
// before anything is removed and goes with every other key in the one
// delete-all that ends the sign-out. While it is set no account exists, and
// the next start completes the sign-out. So the app is either still signed in
// (the mark was never stored) or fully signed out.
#include <functional>
#include <string>
#include <vector>

#include "platform/storage/FileStore.h"

namespace qv {

struct SignOutPieces {
    std::function<void()> resetFriendList;  // 1. in-memory friend list -> empty
    std::function<void()> resetPinPad;      // 2. PIN digits and both entries
    std::string friendFilePath;             // 3. "/FriendJson.json" in the data dir
    FileStore* files = nullptr;             //    ... in this file store
    PreferenceStore* prefs = nullptr;       // 4. delete every key
};

// The pending mark could not be stored: nothing was changed, still signed in.
struct SignOutNotStarted : StorageError {
    using StorageError::StorageError;
};

// The steps in order: the pending mark (a durable write), then the four above.
std::vector<std::function<void()>> signOutSteps(const SignOutPieces& pieces);

// Runs the steps. A failing mark throws SignOutNotStarted. After the mark every
// step runs even when one fails, so a failing file removal never leaves the
// account keys behind; but then the last step deletes every key except the
// mark, which stays for the next start, and the first failure is rethrown.
void clearLocalStateForSignOut(const SignOutPieces& pieces);

// At start, before anything reads the account: when a sign-out is pending,
// removes the friend file and every preference. Returns whether one was.
// Throws StorageError when it cannot finish (the mark stays; no account
// exists meanwhile).
bool completePendingSignOut(FileStore& files, const std::string& friendFilePath,
                            PreferenceStore& prefs);

}  // namespace qv
