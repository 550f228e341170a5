#include "identity/prefs/SignOutClearing.h"

#include <exception>

#include "platform/storage/Files.h"

namespace qv {

void clearLocalStateForSignOut(const SignOutPieces& pieces) {
    std::exception_ptr first;
    auto step = [&](auto&& fn) {
        try {
            fn();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    step([&] {
        if (pieces.resetFriendList) pieces.resetFriendList();
    });
    step([&] {
        if (pieces.resetPinPad) pieces.resetPinPad();
    });
    step([&] {
        if (!pieces.friendFilePath.empty()) files::remove(pieces.friendFilePath);
    });
    step([&] {
        if (pieces.prefs) pieces.prefs->DeleteAll();
    });
    if (first) std::rethrow_exception(first);
}

}  // namespace qv
