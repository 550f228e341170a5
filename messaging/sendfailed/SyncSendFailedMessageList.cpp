#include "messaging/sendfailed/SyncSendFailedMessageList.h"

#include "contacts/store/SaveFriendData.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/common/Requests.h"
#include "messaging/compose/MsgManager.h"
#include "messaging/sendfailed/SendFailedRows.h"
#include "server_link/NetworkRequestEventHandler.h"

namespace qv {
namespace {

SendFailedMessageMap& queueOf(AppProcess& app) {
    return NetworkRequestEventHandler::shared(app).sendFailedMessageQueue;
}

std::string rowText(View* row, const char* name) {
    View* v = row ? row->find(name) : nullptr;
    return v ? v->text : std::string();
}

}  // namespace

void SyncSendFailedMessageList::awake() {
    messagingState(app_).sendFailed = this;
}

void SyncSendFailedMessageList::onDestroy() {
    if (messagingState(app_).sendFailed == this) messagingState(app_).sendFailed = nullptr;
}

void SyncSendFailedMessageList::showBadges(bool shown) {
    if (SentFailedNoti) SentFailedNoti->setActive(shown);
    for (View* b : SentFailedBottomNoti)
        if (b) b->setActive(shown);
}

void SyncSendFailedMessageList::SetContactList() {
    records_ = refineSendFailedMessages(queueOf(app_), SaveFriendData::friends(app_),
                                        app_.state<DeviceCulture>());
    rows.show(records_.size(), [this](View& row, size_t index) { fillRow(row, index); });
    if (rows.size() == 0) {
        showBadges(false);
        if (SendFailedMessageList) SendFailedMessageList->setActive(false);
    }
}

void SyncSendFailedMessageList::fillRow(View& row, size_t index) {
    const RefinedSendFailedMessageChunk& record = records_[index];
    setChildText(row, "Nickname", record.nickname);
    setChildText(row, "TargetAddress", record.targetAddress);
    setChildText(row, "Time", record.timeString);
    setChildText(row, "Thash", record.thash);
    auto& manager = row.add<SendFailedMessageManager>(app_);
    manager.SendFailedMessageItem = &row;
    if (View* resend = row.find("ResendBtn")) {
        resend->setActive(mayResend(app_, record.targetAddress, record.thash));
        resend->onClick = {[&manager] { manager.resendFailedMesssage(); }};
    }
    if (View* dismiss = row.find("DismissBtn"))
        dismiss->onClick = {[&manager] { manager.dismissFailedMessage(); }};
}

bool mayResend(AppProcess& app, const std::string& targetAddress, const std::string& thash) {
    auto& queue = queueOf(app);
    auto target = queue.find(targetAddress);
    if (target == queue.end()) return false;
    auto entry = target->second.find(thash);
    if (entry == target->second.end()) return false;
    return isOwnEnvelope(entry->second, targetAddress, app.prefs().GetString(prefkeys::MyAddress),
                         app.prefs().GetString(prefkeys::MyPublicKey));
}

void SendFailedMessageManager::resendFailedMesssage() {
    AppProcess& app = app_;  // the row (and this) may go with the rebuild
    const std::string target = rowText(SendFailedMessageItem, "TargetAddress");
    const std::string thash = rowText(SendFailedMessageItem, "Thash");
    const std::string name = rowText(SendFailedMessageItem, "Nickname");
    auto& queue = queueOf(app);
    if (queue.find(target) != queue.end()) {
        if (!mayResend(app, target, thash)) {
            showMessagingNotice(app, kNotOurs);
            return;
        }
        if (!msgreq::sendFailedMessageOnQueue(app, target, thash)) {
            showMessagingNotice(app, kNoConnection);
            return;
        }
        noteHandedOver(app, name);
    }
    resyncSFM(app);
}

void SendFailedMessageManager::dismissFailedMessage() {
    AppProcess& app = app_;
    const std::string target = rowText(SendFailedMessageItem, "TargetAddress");
    const std::string thash = rowText(SendFailedMessageItem, "Thash");
    auto& queue = queueOf(app);
    if (queue.find(target) != queue.end() &&
        !msgreq::removeFailedMessageOnQueue(app, target, thash)) {
        showMessagingNotice(app, kNoConnection);
        return;
    }
    resyncSFM(app);
}

void SendFailedMessageManager::resyncSFM(AppProcess& app) {
    SyncSendFailedMessageList* list = messagingState(app).sendFailed;
    if (!list) return;
    list->ClearContactList();
    list->SetContactList();
}

void onSendFailedMessageMap(AppProcess& app, const FrameValue& data) {
    auto& queue = queueOf(app);
    queue = readSendFailedAnswer(data);
    SyncSendFailedMessageList* list = messagingState(app).sendFailed;
    if (list) list->ClearContactList();
    bool any = getSendFailedMessageCount(queue) != 0;
    if (any && list) list->SetContactList();
    if (MessagingViews* views = messagingState(app).views) views->showSendFailedBadges(any);
}

}  // namespace qv
