#pragma once
// The requests the messaging screens send, through the server connection's
// request builder (server_link). Each reads the preferences and the key in
// memory it needs. "Handed over" means a client took the frame (sent, or
// queued while connecting); with no client nothing is sent.
#include <optional>
#include <string>

#include "platform/AppProcess.h"
#include "server_link/records/QuorvelTransaction.h"

namespace qv {

// What became of a note the user sent.
struct SendResult {
    enum Outcome {
        HandedOver,        // a client took it: pending until the server answers
        NoLink,            // no client: nothing left the phone
        FriendKeyInvalid,  // the recipient's stored box key is not a key
        NotSealed,         // it could not be sealed or signed (no key in memory)
    } outcome = NotSealed;
    std::string thash;  // of the envelope handed over
};

}  // namespace qv

namespace qv::msgreq {

bool hasClient(AppProcess& app);

void fetchAllMessageCountList(AppProcess& app);
void fetchSpamUserList(AppProcess& app);
// "fetchAllMessageContentList" {"from": oppAddress}; shows `loading` and hides its "Text".
void requestMessageList(AppProcess& app, const std::string& oppAddress, View* loading);
// The signed read confirmation of "CurrentThash" from "OppAddress".
bool confirmMessage(AppProcess& app);
// Whether a stored box public key can be a key: 64 hex characters, either case.
bool isBoxKeyText(const std::string& boxKey);

// The signed note of the compose screen `writeMessage` ("MsgInput") to "FriendAddress".
SendResult sendMessage(AppProcess& app, View& writeMessage);
// A note of `text` to `friendAddress`, sealed for `friendBoxKey`.
SendResult sendNote(AppProcess& app, const std::string& text, const std::string& friendAddress,
                    const std::string& friendBoxKey);
// A failed message envelope of ours signed anew and sent; the new thash.
std::optional<std::string> sendSignedAgain(AppProcess& app, const QuorvelTransaction& failed);
// The signed report of `target`.
bool sendRegisterSpamRequest(AppProcess& app, const std::string& target);
// The signed withdrawal for what was typed in `input` (address part); empties it.
bool sendUnregisterSpamRequest(AppProcess& app, View& input);
// Resend (signed anew) and dismiss of a send-failed entry; none / false when
// nothing was handed over (no client, or the entry cannot be signed again).
std::optional<std::string> sendFailedMessageOnQueue(AppProcess& app,
                                                    const std::string& targetAddress,
                                                    const std::string& oldThash);
bool removeFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                                const std::string& oldThash);

}  // namespace qv::msgreq
