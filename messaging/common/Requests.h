#pragma once
// The requests the messaging screens send, through the server connection's
// request builder (server_link). Each reads the preferences and the key in
// memory it needs. "Handed over" means a client took the frame (sent, or
// queued while connecting); with no client nothing is sent.
#include <string>

#include "platform/AppProcess.h"

namespace qv::msgreq {

bool hasClient(AppProcess& app);

void fetchAllMessageCountList(AppProcess& app);
void fetchSpamUserList(AppProcess& app);
// "fetchAllMessageContentList" {"from": oppAddress}; shows `loading` and hides its "Text".
void requestMessageList(AppProcess& app, const std::string& oppAddress, View* loading);
// The signed read confirmation of "CurrentThash" from "OppAddress".
bool confirmMessage(AppProcess& app);
// The signed note of the compose screen `writeMessage` ("MsgInput") to "FriendAddress".
bool sendMessage(AppProcess& app, View& writeMessage);
// The signed report of `target`.
bool sendRegisterSpamRequest(AppProcess& app, const std::string& target);
// The signed withdrawal for what was typed in `input` (address part); empties it.
bool sendUnregisterSpamRequest(AppProcess& app, View& input);
// Resend (signed anew) and dismiss of a send-failed entry; false when nothing
// was handed over (no client, or the entry cannot be signed again).
bool sendFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                              const std::string& oldThash);
bool removeFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                                const std::string& oldThash);

}  // namespace qv::msgreq
