/*
 * Turns count-map answers into the received total and the inbox rows. A frame's text is read
 * through the account's LastCountMapFrame, parsed data through readCountMapAnswer; both end in
 * applyCountMap, which empties the inbox or hands the entries to the registered list. The list
 * sorts them if needed, compares them with shown_ and has the changed rows written by fillRow.
 * Since fillRow takes its entry from shown_ by index, shown_ must be up to date before the rows
 * are updated.
 */
#include "messaging/inbox/SyncMessageList.h"

#include <utility>

#include "contacts/list/FriendOrder.h"
#include "contacts/store/SaveFriendData.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/inbox/CountMapFrame.h"
#include "messaging/inbox/LastCountMapFrame.h"
#include "messaging/read/SyncMessageInfo.h"

namespace qv {

void SyncMessageList::bindFriendRebuild() {
    messagingState(app_).inbox = this;
    // The callback captures the app, not this list, and looks up the registered list at each call,
    // so it does nothing when none is registered.
    SaveFriendData::state(app_).inboxRebuilder = [&app = app_] {
        SyncMessageList* inbox = messagingState(app).inbox;
        if (!inbox || inbox->shown_.empty()) return;
        // A name may have changed on any row: the ones with views are written again.
        inbox->rows.update(
            inbox->shown_.size(), [inbox](View& row, size_t index) { inbox->fillRow(row, index); },
            0, inbox->shown_.size());
    };
}

void SyncMessageList::onDestroy() {
    // Another list may have registered since; clearing both entries regardless would cut that one
    // off from friend changes.
    if (messagingState(app_).inbox == this) {
        messagingState(app_).inbox = nullptr;
        SaveFriendData::state(app_).inboxRebuilder = nullptr;
    }
}

View* SyncMessageList::container() {
    if (View* root = app_.scenes().root())
        if (View* panel = need(*root, kPanelPath)) return panel;
    return rows.ordersPanel;
}

void SyncMessageList::ClearMsgList() {
    rows.clear();
    shown_.clear();
}

const LocalTimeFormat& SyncMessageList::timeText() {
    const DeviceCulture& culture = app_.state<DeviceCulture>();
    // Made again only when the locale or time zone differs from the one it was built with; rows
    // already written keep their old text until they are next filled.
    if (!timeText_ || culture.locale != timeCulture_.locale ||
        culture.timeZone != timeCulture_.timeZone) {
        timeText_ = std::make_unique<LocalTimeFormat>(kInboxTimePattern, culture);
        timeCulture_ = culture;
    }
    return *timeText_;
}

void SyncMessageList::SetMsgList(const CountList& entries) {
    // Sorting works on a copy because entries can be the answer held by LastCountMapFrame, whose
    // bounds match its entries by position: reordering them there would break the next read.
    if (isNewestFirst(entries)) return showNewestFirst(entries);
    CountList arranged = entries;
    arrangeNewestFirst(arranged);
    showNewestFirst(arranged);
}

// Only the changed rows are copied: the others are equal already.
void SyncMessageList::showNewestFirst(const CountList& entries) {
    // The comparison needs the old shown_, so it comes before the resize. With A, B, C, D shown
    // and a note that moves C to the top, rows 0 to 2 differ and D in row 3 stays as it is.
    const ChangedRows changed = changedRows(shown_, entries);
    shown_.resize(entries.size());
    std::copy(entries.begin() + static_cast<std::ptrdiff_t>(changed.first),
              entries.begin() + static_cast<std::ptrdiff_t>(changed.last),
              shown_.begin() + static_cast<std::ptrdiff_t>(changed.first));
    rows.ordersPanel = container();
    rows.update(
        shown_.size(), [this](View& row, size_t index) { fillRow(row, index); }, changed.first,
        changed.last);
}

// Also on a row that already shows another sender: everything is written.
void SyncMessageList::fillRow(View& row, size_t index) {
    const CountEntry& entry = shown_[index];
    auto* order = row.get<FriendOrder>();
    if (!order) order = &row.add<FriendOrder>();
    order->orderNumber = static_cast<int>(index);
    order->app = &app_;
    setChildText(row, "NickName", SaveFriendData::displayName(app_, entry.address));
    setChildText(row, "Timestamp", timeText()(entry.count.last_timestamp));
    setChildText(row, "FromAddress", entry.address);
    if (View* badge = row.find("Image")) {
        if (View* label = badge->find("Text"))
            label->text = std::to_string(entry.count.count);
        else
            badge->text = std::to_string(entry.count.count);
    }
    setChildText(row, "MessageInfoList", messageInfoText(entry.count));
    // Added once per row, together with the click handler that refers to it; a row reused for
    // another sender keeps both.
    if (!row.get<SyncMessageInfo>()) {
        auto& info = row.add<SyncMessageInfo>(app_);
        info.Friend = &row;
        row.onClick = {[&info] { info.TurnOnMsgPanel(); }};
    }
}

namespace {

void emptyInbox(AppProcess& app) {
    MessagingState& state = messagingState(app);
    state.ReceivedMessageCount = 0;
    if (state.inbox) state.inbox->ClearMsgList();
    // A confirmation whose answer went with the link: the note stays, and can
    // be confirmed again once the link is back.
    if (state.confirmPending && state.reader)
        state.reader->confirmFailed(SyncMessageInfo::kNotConnected);
}

}  // namespace

void clearInbox(AppProcess& app) {
    app.account<LastCountMapFrame>().forget();
    emptyInbox(app);
}

void applyCountMap(AppProcess& app, const CountMapAnswer& answer) {
    MessagingState& state = messagingState(app);
    if (!answer.readable) {
        emptyInbox(app);
        return;
    }
    // Stored before the check for a list, so the total is current even while no inbox is
    // registered.
    state.ReceivedMessageCount = answer.total;
    if (state.views && state.views->NoMessage) state.views->NoMessage->setActive(answer.total == 0);
    if (!state.inbox) return;
    // Goes by the total, not by the entries: a single sender with count 0 still leaves the list
    // without rows.
    if (answer.total <= 0)
        state.inbox->ClearMsgList();
    else
        state.inbox->SetMsgList(answer.entries);
}

void onMessageCountList(AppProcess& app, const FrameValue& data) {
    applyCountMap(app, readCountMapAnswer(data));
}

bool onCountMapFrame(AppProcess& app, std::string_view frameText) {
    // The answer belongs to the account's LastCountMapFrame and lasts only until its next read or
    // forget, so it is applied at once.
    const CountMapAnswer* answer = app.account<LastCountMapFrame>().read(frameText);
    if (!answer) return false;
    applyCountMap(app, *answer);
    return true;
}

}  // namespace qv
