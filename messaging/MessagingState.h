#pragma once
// What the messaging screens keep for the signed-in account (account state:
// a sign-out forgets it), and pointers to the live screen components of the
// loaded main scene. The components set and clear their own pointer, so a
// handler that runs with no main scene (or after a sign-out) finds nothing
// and does nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AppProcess.h"
#include "server_link/ServerCommunication.h"
#include "server_link/records/MessageCount.h"
#include "server_link/records/MessageData.h"

namespace qv {

class SyncMessageList;
class SyncMessageInfo;
class MessageTextColor;
class SyncSendFailedMessageList;
class SyncBlockedAccount;
class MessagingViews;
class MsgManager;
class WriteMsg;

struct MessagingState {
    // MessageCountView.ReceivedMessageCount: the inbox total; 0 while the link is down.
    int32_t ReceivedMessageCount = 0;
    // SyncMessageInfo statics.
    MessageCount messageCounts;
    int32_t param = 0;  // 0 confirm, 1 reply, 2 exit
    // MessageTextColor.ScreenCaptureControl: the paper of the current text was captured.
    bool ScreenCaptureControl = false;
    // SyncLabel.isFromSeeMsg.
    bool isFromSeeMsg = false;
    // A confirmation is in flight: the buttons wait for the server's answer.
    bool confirmPending = false;
    // A report succeeded: the reading screen closes with its result pop-up.
    bool leaveReaderAfterReport = false;

    // Live components of the loaded main scene (nullptr otherwise).
    SyncMessageList* inbox = nullptr;
    SyncMessageInfo* reader = nullptr;  // the one on the reading screen ("SeeMsg")
    MessageTextColor* paper = nullptr;
    SyncSendFailedMessageList* sendFailed = nullptr;
    SyncBlockedAccount* blocked = nullptr;
    MessagingViews* views = nullptr;
    MsgManager* compose = nullptr;    // while the compose screen is shown
    WriteMsg* sendSuccess = nullptr;  // the "on its way" pop-up
};

inline MessagingState& messagingState(AppProcess& app) {
    return app.account<MessagingState>();
}

// ServerCommunication.messageData: the notes downloaded for the reading screen;
// the first is the one on screen.
inline std::vector<MessageData>& messageData(AppProcess& app) {
    return app.account<DownloadedNotes>().messageData;
}

}  // namespace qv
