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

// Cleared in the order of the fields: what is on screen goes first, so nothing
// of the account stays visible while the stores are emptied; the preferences go
// last because their delete-all also takes the pending mark away.
struct SignOutPieces {
    std::function<void()> resetFriendList;  // the in-memory friend list
    std::function<void()> resetPinPad;      // PIN digits and both entries
    std::string friendFilePath;             // "/FriendJson.json" in the data dir,
    FileStore* files = nullptr;             // removed from this file store
    PreferenceStore* prefs = nullptr;       // every key; the mark too unless a step failed
};

// The pending mark could not be stored: nothing was changed, still signed in.
struct SignOutNotStarted : StorageError {
    using StorageError::StorageError;
};

// The pending mark first (a durable write, so a cut-short sign-out resumes at
// the next start), then one step per piece above.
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
