#pragma once
// Opening a downloaded note: the sender check against the friend table, the
// box opened with the own seed, the form decoding. Nothing here throws.
#include <string>
#include <string_view>

#include "contacts/store/FriendInfo.h"
#include "server_link/records/MessageData.h"

namespace qv {

inline constexpr const char* kUnknownName = "Unknown";
inline constexpr const char* kNoteNotOpened =
    "This message could not be opened. It may have been damaged or sent to another key.";
inline constexpr const char* kSenderNotVerified =
    "The sender could not be verified: this message was not sealed with your friend's key.";

// Who sent a note, judged by the key that sealed it. A friend's notes must be
// sealed with the box key stored for that friend; the server's word on the
// sender's address is not enough.
struct SenderCheck {
    enum Kind { Friend, Stranger, Mismatch };
    Kind kind = Stranger;
    std::string displayName;    // NickName for a verified friend, else "Unknown"
    std::string boxKeyToReply;  // the stored key for a friend, else the key of the note
};

SenderCheck checkSender(std::string_view address, std::string_view noteBoxPublicKey,
                        const FriendMap& friends);

// Display name of an address: the friend's NickName, or "Unknown".
std::string displayNameOf(std::string_view address, const FriendMap& friends);

struct OpenedNote {
    bool opened = false;
    std::string text;  // the decoded text, or kNoteNotOpened
};

// Opens the box with the own seed (hex) and the note's box key, then
// form-decodes. A wrong key, altered ciphertext or bad hex gives the notice.
OpenedNote openNote(const MessageData& note, std::string_view seedHex);

// What the paper shows for a note from this sender.
std::string paperText(const SenderCheck& sender, OpenedNote&& note);

}  // namespace qv
