#include "messaging/inbox/SyncMessageList.h"

#include "contacts/list/FriendOrder.h"
#include "contacts/store/SaveFriendData.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/read/SyncMessageInfo.h"
#include "messaging/time/MessageTime.h"

namespace qv {

void SyncMessageList::bindFriendRebuild() {
    messagingState(app_).inbox = this;
    SaveFriendData::state(app_).inboxRebuilder = [&app = app_] {
        SyncMessageList* inbox = messagingState(app).inbox;
        if (!inbox) return;
        inbox->ClearMsgList();
        auto& kept = SaveFriendData::state(app).originalMessageChunkListForNewFriend;
        if (!kept) return;
        CountMapAnswer answer = readCountMapAnswer(*kept);
        if (answer.readable && answer.total > 0) inbox->SetMsgList(answer.entries);
    };
}

void SyncMessageList::onDestroy() {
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

void SyncMessageList::SetMsgList(const CountMap& originalMessageChunkMap) {
    shown_ = ArrangingList(originalMessageChunkMap);
    timeText_ = std::make_unique<LocalTimeFormat>(kInboxTimePattern, app_.state<DeviceCulture>());
    rows.ordersPanel = container();
    rows.show(shown_.size(), [this](View& row, size_t index) { fillRow(row, index); });
}

void SyncMessageList::fillRow(View& row, size_t index) {
    const auto& [address, record] = *(shown_.begin() + static_cast<std::ptrdiff_t>(index));
    const FriendMap& friends = SaveFriendData::friends(app_);
    auto it = friends.find(address);
    std::string name = it != friends.end() ? it->second.NickName : std::string("Unknown");
    auto* order = row.get<FriendOrder>();
    if (!order) order = &row.add<FriendOrder>();
    order->orderNumber = static_cast<int>(index);
    order->app = &app_;
    setChildText(row, "NickName", name);
    setChildText(row, "Timestamp", (*timeText_)(record.last_timestamp));
    setChildText(row, "FromAddress", address);
    if (View* badge = row.find("Image")) {
        if (View* label = badge->find("Text"))
            label->text = std::to_string(record.count);
        else
            badge->text = std::to_string(record.count);
    }
    setChildText(row, "MessageInfoList", messageInfoText(record));
    auto& info = row.add<SyncMessageInfo>(app_);
    info.Friend = &row;
    row.onClick = {[&info] { info.TurnOnMsgPanel(); }};
}

void clearInbox(AppProcess& app) {
    MessagingState& state = messagingState(app);
    state.ReceivedMessageCount = 0;
    if (state.inbox) state.inbox->ClearMsgList();
    // A confirmation whose answer went with the link: the note stays, and can
    // be confirmed again once the link is back.
    if (state.confirmPending && state.reader)
        state.reader->confirmFailed(SyncMessageInfo::kNotConnected);
}

void onMessageCountList(AppProcess& app, const FrameValue& data) {
    MessagingState& state = messagingState(app);
    CountMapAnswer answer = readCountMapAnswer(data);
    if (!answer.readable) {
        clearInbox(app);
        return;
    }
    state.ReceivedMessageCount = answer.total;
    if (state.inbox) state.inbox->ClearMsgList();
    if (state.views && state.views->NoMessage) state.views->NoMessage->setActive(answer.total == 0);
    if (answer.total <= 0) return;
    SaveFriendData::state(app).originalMessageChunkListForNewFriend = objectOf(data);
    if (state.inbox) state.inbox->SetMsgList(answer.entries);
}

}  // namespace qv
