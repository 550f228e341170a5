#pragma once
// The inbox list: one row per sender from the server's count map, newest first.
#include <memory>
#include <string>

#include "messaging/inbox/CountMap.h"
#include "messaging/time/MessageTime.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"
#include "platform/ui/RowList.h"

namespace qv {

class SyncMessageList : public Component {
  public:
    static constexpr const char* kPanelPath =
        "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";

    explicit SyncMessageList(AppProcess& app) : app_(app) {}

    RowList rows;  // maxOrders, orderTypes, ordersPanel; a row per sender

    void awake() override { bindFriendRebuild(); }
    void onDestroy() override;
    // Registers this list with the friend store: after a friend is added the
    // rows are rebuilt from the last count map, with the new name.
    void bindFriendRebuild();

    void ClearMsgList();
    void SetMsgList(const CountMap& originalMessageChunkMap);
    static CountMap ArrangingList(const CountMap& originalMessageChunkMap) {
        return arrangeNewestFirst(originalMessageChunkMap);
    }

    void requireViews(RequiredViews& need) const override {
        need(rows.ordersPanel, "ordersPanel");
        need.scenePath(kPanelPath);
    }

    // The senders shown, in row order.
    const CountMap& shownEntries() const { return shown_; }

  private:
    View* container();
    void fillRow(View& row, size_t index);
    AppProcess& app_;
    CountMap shown_;
    std::unique_ptr<LocalTimeFormat> timeText_;
};

// The count-map handler ("fetchAllMessageCountList").
void onMessageCountList(AppProcess& app, const FrameValue& data);
// While the link is down: total 0 and no rows.
void clearInbox(AppProcess& app);

}  // namespace qv
