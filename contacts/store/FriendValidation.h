#pragma once
// The add operation's checks as a pure function: split the friend code, test
// it, compare with the table, decide in rule order.
#include <string>
#include <string_view>

#include "contacts/store/FriendInfo.h"

namespace qv {

// "address+boxkey[+anything]": Address before the first "+", PublicKey up to the
// next "+", the rest dropped. `complete` is false without a "+".
struct SplitCode {
    std::string Address;
    std::string PublicKey;
    bool complete = false;
};
SplitCode splitFriendCode(std::string_view code);

// Fills a record from the add panel's inputs (CreateNewFriendData).
FriendInfo CreateNewFriendData(std::string_view code, std::string_view nickname,
                               std::string_view tag);

// SaveFailed: valid, but the friend file could not be written.
enum class AddOutcome { Store, NicknameEmpty, NameTaken, WrongCodeSize, CodeKnown, SaveFailed };

// The per-attempt results, as SaveFriendData keeps them.
struct AddChecks {
    bool hasNickName = false;
    bool hasPubKey = false;
    bool isCorrectCode = true;
};

struct AddDecision {
    AddOutcome outcome;
    AddChecks checks;
    FriendInfo candidate;
};

// Rules, first that applies: empty nickname; a nickname taken without regard
// to case; a code of the wrong shape; a known address or key; else store.
AddDecision decideNewFriend(const FriendMap& friends, std::string_view code,
                            std::string_view nickname, std::string_view tag);

// The text the add panel shows for an outcome ("" for Store).
const char* addOutcomeMessage(AddOutcome outcome);

}  // namespace qv
