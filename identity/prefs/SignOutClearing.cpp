/*
 * Runs a sign-out as an ordered list of steps, bracketed by the pending mark: the first step
 * stores it and the closing delete-all takes it away. clearLocalStateForSignOut runs the list in a
 * live app, while completePendingSignOut repeats only the storage part, with the mark as its sole
 * evidence.
 */
#include "identity/prefs/SignOutClearing.h"

#include <exception>

#include "identity/prefs/PrefKeys.h"

namespace qv {

// The steps hold pieces by reference, so it must outlive the returned list.
std::vector<std::function<void()>> signOutSteps(const SignOutPieces& pieces) {
    return {
        [&pieces] {
            if (pieces.prefs)
                pieces.prefs->apply(PrefBatch().setInt(prefkeys::SignOutPending.str(), 1));
        },
        [&pieces] {
            if (pieces.resetFriendList) pieces.resetFriendList();
        },
        [&pieces] {
            if (pieces.resetPinPad) pieces.resetPinPad();
        },
        [&pieces] {
            if (pieces.files && !pieces.friendFilePath.empty())
                pieces.files->remove(pieces.friendFilePath);
        },
        [&pieces] {
            if (pieces.prefs) pieces.prefs->DeleteAll();
        },
    };
}

void clearLocalStateForSignOut(const SignOutPieces& pieces) {
    const auto steps = signOutSteps(pieces);
    try {
        steps.front()();  // nothing is removed unless the mark is stored
    } catch (const std::exception& e) {
        throw SignOutNotStarted(std::string("sign-out not started: ") + e.what());
    }
    std::exception_ptr first;
    auto run = [&first](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    // Of the five steps this runs 1 to 3; step 4, the delete-all, depends on whether they
    // succeeded.
    for (size_t i = 1; i + 1 < steps.size(); ++i) run(steps[i]);
    if (!first) {
        run(steps.back());
    } else if (pieces.prefs) {
        run([&pieces] {
            PrefBatch batch;
            for (const auto& [key, value] : pieces.prefs->all())
                if (key != prefkeys::SignOutPending.name) batch.remove(key);
            pieces.prefs->apply(batch);
        });
    }
    if (first) std::rethrow_exception(first);
}

bool completePendingSignOut(FileStore& files, const std::string& friendFilePath,
                            PreferenceStore& prefs) {
    if (prefs.GetInt(prefkeys::SignOutPending) == 0) return false;
    // If this throws, DeleteAll is not reached, so the mark survives and the next start tries
    // again.
    if (!friendFilePath.empty()) files.remove(friendFilePath);
    prefs.DeleteAll();
    return true;
}

}  // namespace qv
