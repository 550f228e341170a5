/*
 * Lists undelivered notes, the server's entries first and then the notes held on this device, and
 * carries out a row's resend or dismiss. An answer replaces the shared queue, and
 * refreshSendFailedList then clears and refills the list from that queue and the unsent notes. A
 * tap on a server row reads its address and hash back from the row's own texts, while a held row
 * carries a note id instead. The free functions find the live list through MessagingState and also
 * cope when there is none.
 */
#include "messaging/sendfailed/SyncSendFailedMessageList.h"

#include <algorithm>

#include "contacts/store/SaveFriendData.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/common/Requests.h"
#include "messaging/compose/MsgManager.h"
#include "messaging/compose/NoteDelivery.h"
#include "messaging/sendfailed/SendFailedRows.h"
#include "server_link/NetworkRequestEventHandler.h"

namespace qv {
namespace {

// Returns the handler's own map by reference, so an answer assigned through it is what later taps
// and rebuilds look up.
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
    // A list that has registered itself since keeps its place, because only the current holder
    // clears the pointer.
    if (messagingState(app_).sendFailed == this) messagingState(app_).sendFailed = nullptr;
}

void SyncSendFailedMessageList::showBadges(bool shown) {
    if (SentFailedNoti) SentFailedNoti->setActive(shown);
    // Only the first bottom badge is a required view, so the other slots may be null.
    for (View* b : SentFailedBottomNoti)
        if (b) b->setActive(shown);
}

void SyncSendFailedMessageList::SetContactList() {
    records_ = refineSendFailedMessages(queueOf(app_), SaveFriendData::friends(app_).records(),
                                        app_.state<DeviceCulture>());
    // Notes that never reached the server come after the server's entries.
    heldIds_.clear();
    // Only ids are kept; fillHeldRow looks each note up again, so no pointer into the unsent notes
    // is stored.
    for (const HeldNote& note : notesInFlight(app_).unsent) heldIds_.push_back(note.id);
    rows.show(records_.size() + heldIds_.size(),
              [this](View& row, size_t index) { fillRow(row, index); });
    // resyncSFM can get here after the last row is dismissed. Turning the badges on is left to
    // refreshSendFailedList.
    if (rows.size() == 0) {
        showBadges(false);
        if (SendFailedMessageList) SendFailedMessageList->setActive(false);
    }
}

void SyncSendFailedMessageList::fillRow(View& row, size_t index) {
    // Server entries and held notes share one index range: with 3 records and 2 held notes, row 4
    // is heldIds_[1].
    if (index >= records_.size()) return fillHeldRow(row, heldIds_[index - records_.size()]);
    const RefinedSendFailedMessageChunk& record = records_[index];
    setChildText(row, "Nickname", record.nickname);
    setChildText(row, "TargetAddress", record.targetAddress);
    setChildText(row, "Time", record.timeString);
    setChildText(row, "Thash", record.thash);
    auto& manager = row.add<SendFailedMessageManager>(app_);
    manager.SendFailedMessageItem = &row;
    if (View* resend = row.find("ResendBtn")) {
        // This only decides whether the button shows. resendFailedMesssage checks again, since the
        // queue can change while the row is on screen.
        resend->setActive(mayResend(app_, record.targetAddress, record.thash));
        resend->onClick = {[&manager] { manager.resendFailedMesssage(); }};
    }
    if (View* dismiss = row.find("DismissBtn"))
        dismiss->onClick = {[&manager] { manager.dismissFailedMessage(); }};
}

void SyncSendFailedMessageList::fillHeldRow(View& row, uint64_t id) {
    const auto& unsent = notesInFlight(app_).unsent;
    auto note =
        std::find_if(unsent.begin(), unsent.end(), [id](const HeldNote& n) { return n.id == id; });
    // A note that has left the unsent list gives a row without texts or handlers.
    if (note == unsent.end()) return;
    setChildText(row, "Nickname", note->name);
    setChildText(row, "TargetAddress", note->to);
    // Made for the first held row and reused by later rebuilds, so it keeps the culture it was
    // made with.
    if (!heldTime_)
        heldTime_ =
            std::make_unique<LocalTimeFormat>(kSendFailedTimePattern, app_.state<DeviceCulture>());
    // The note counts milliseconds and the formatter takes microseconds: 1,500 ms becomes
    // 1,500,000.
    setChildText(row, "Time", (*heldTime_)(note->sentUnixMs * 1000));
    // The user's own words, so they know which note it is (a resent
    // envelope's text was never on this phone: its hash stands in).
    setChildText(row, "Thash", note->envelope ? note->thash : note->text);
    auto& manager = row.add<SendFailedMessageManager>(app_);
    manager.SendFailedMessageItem = &row;
    // A nonzero id sends both buttons down the held-note path, which never reads the row's texts.
    manager.heldNote = id;
    if (View* resend = row.find("ResendBtn")) {
        resend->setActive(true);
        resend->onClick = {[&manager] { manager.resendFailedMesssage(); }};
    }
    if (View* dismiss = row.find("DismissBtn"))
        dismiss->onClick = {[&manager] { manager.dismissFailedMessage(); }};
}

// An address or hash missing from the queue gives false before any key is read. The account's
// address and public key come from the preferences on each call.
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
    if (heldNote != 0) {
        switch (sendUnsentAgain(app, heldNote)) {
            case SendResult::HandedOver:
                return;  // the list was rebuilt
            case SendResult::NoLink:
                showMessagingNotice(app, kNoConnection);
                return;
            case SendResult::FriendKeyInvalid:
                showMessagingNotice(app, MsgManager::kFriendKeyInvalid);
                return;
            case SendResult::NotSealed:
                showMessagingNotice(app, MsgManager::kNotSealed);
                return;
        }
        // A held note stops here whatever the result, so it is never looked up in the server's
        // queue.
        return;
    }
    const std::string target = rowText(SendFailedMessageItem, "TargetAddress");
    const std::string thash = rowText(SendFailedMessageItem, "Thash");
    auto& queue = queueOf(app);
    // If the address has left the queue in the meantime, nothing is sent and the list is just
    // rebuilt.
    if (auto target_ = queue.find(target); target_ != queue.end()) {
        // Passing this check also proves that the entry exists, which at(thash) below relies on.
        if (!mayResend(app, target, thash)) {
            showMessagingNotice(app, kNotOurs);
            return;
        }
        HeldNote note;
        note.to = target;
        note.name = rowText(SendFailedMessageItem, "Nickname");
        // Copied before the request, while the entry is known to be in the queue.
        note.envelope = target_->second.at(thash);
        auto sent = msgreq::sendFailedMessageOnQueue(app, target, thash);
        // The note is not pending yet, so a failed hand-over leaves nothing to undo.
        if (!sent) {
            showMessagingNotice(app, kNoConnection);
            return;
        }
        // Pending like any note: if it does not reach the server it comes back,
        // even though the server has already dropped its old entry.
        note.thash = *sent;
        notePending(app, std::move(note));
    }
    resyncSFM(app);
}

void SendFailedMessageManager::dismissFailedMessage() {
    AppProcess& app = app_;
    if (heldNote != 0) {
        dismissUnsent(app, heldNote);
        return;
    }
    const std::string target = rowText(SendFailedMessageItem, "TargetAddress");
    const std::string thash = rowText(SendFailedMessageItem, "Thash");
    auto& queue = queueOf(app);
    // With the address already gone there is nothing to remove, and the list is only rebuilt. A
    // failed removal returns early and keeps the row.
    if (queue.find(target) != queue.end() &&
        !msgreq::removeFailedMessageOnQueue(app, target, thash)) {
        showMessagingNotice(app, kNoConnection);
        return;
    }
    resyncSFM(app);
}

// Works on the local map without asking the server, and does nothing when no list is registered.
void SendFailedMessageManager::resyncSFM(AppProcess& app) {
    SyncSendFailedMessageList* list = messagingState(app).sendFailed;
    if (!list) return;
    list->ClearContactList();
    list->SetContactList();
}

void onSendFailedMessageMap(AppProcess& app, const FrameValue& data) {
    // The answer replaces the whole map, so entries it lacks disappear from the list.
    queueOf(app) = readSendFailedAnswer(data);
    refreshSendFailedList(app);
}

void refreshSendFailedList(AppProcess& app) {
    SyncSendFailedMessageList* list = messagingState(app).sendFailed;
    if (list) list->ClearContactList();
    // Either source alone is enough to show the badges, and they are updated even when no list
    // exists.
    bool any = getSendFailedMessageCount(queueOf(app)) != 0 || !notesInFlight(app).unsent.empty();
    if (any && list) list->SetContactList();
    if (MessagingViews* views = messagingState(app).views) views->showSendFailedBadges(any);
}

}  // namespace qv
