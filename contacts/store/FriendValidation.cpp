/*
 * Turns the add panel's raw text into a candidate record and one outcome, without touching the
 * table or the file. decideNewFriend splits the code, scans the friends it is given and applies
 * its rules in order. The caller stores the candidate only on Store, and addOutcomeMessage gives
 * the text for the other outcomes.
 */
#include "contacts/store/FriendValidation.h"

#include "contacts/store/FriendOrdering.h"

namespace qv {

SplitCode splitFriendCode(std::string_view code) {
    SplitCode out;
    auto plus = code.find('+');
    if (plus == std::string_view::npos) {
        out.Address = std::string(code);
        return out;
    }
    out.complete = true;
    out.Address = std::string(code.substr(0, plus));
    std::string_view rest = code.substr(plus + 1);
    // Without a second "+", find gives npos and substr takes all that is left: "ab+cd" and
    // "ab+cd+ef" both give the key "cd", while "ab+" gives an empty key yet counts as complete.
    out.PublicKey = std::string(rest.substr(0, rest.find('+')));
    return out;
}

FriendInfo CreateNewFriendData(std::string_view code, std::string_view nickname,
                               std::string_view tag) {
    SplitCode split = splitFriendCode(code);
    FriendInfo info;
    info.Address = split.Address;
    info.PublicKey = split.PublicKey;
    info.Tag = std::string(tag);
    info.NickName = std::string(nickname);
    return info;
}

AddDecision decideNewFriend(const FriendMap& friends, std::string_view code,
                            std::string_view nickname, std::string_view tag) {
    AddDecision d{AddOutcome::Store, AddChecks{}, CreateNewFriendData(code, nickname, tag)};
    SplitCode split = splitFriendCode(code);
    d.checks.isCorrectCode = split.complete && split.Address.size() == kAddressLength &&
                             split.PublicKey.size() == kBoxKeyHexLength;
    // A record whose nickname matches is not compared by key; the outcome is the same, since a
    // taken name ranks before a known key.
    for (const auto& [address, info] : friends) {
        if (equalsIgnoreCase(info.NickName, d.candidate.NickName))
            d.checks.hasNickName = true;
        else if (info.PublicKey == d.candidate.PublicKey)
            d.checks.hasPubKey = true;
    }
    // The shape test must come before the key test: a code without "+" has an empty key, which
    // could equal a stored empty one.
    if (nickname.empty())
        d.outcome = AddOutcome::NicknameEmpty;
    else if (d.checks.hasNickName)
        d.outcome = AddOutcome::NameTaken;
    else if (!d.checks.isCorrectCode)
        d.outcome = AddOutcome::WrongCodeSize;
    else if (friends.find(d.candidate.Address) != friends.end() || d.checks.hasPubKey)
        d.outcome = AddOutcome::CodeKnown;
    return d;
}

const char* addOutcomeMessage(AddOutcome outcome) {
    switch (outcome) {
        case AddOutcome::NicknameEmpty:
            return "Nickname empty";
        case AddOutcome::NameTaken:
            return "You already have this friend name";
        case AddOutcome::WrongCodeSize:
            return "Wrong code size.";
        case AddOutcome::CodeKnown:
            return "You already have this friend code";
        case AddOutcome::SaveFailed:
            return "The friend list could not be saved.";
        case AddOutcome::Store:
            break;
    }
    return "";
}

}  // namespace qv
