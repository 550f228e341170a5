#pragma once
// The inbox list: one row per sender from the server's count map, newest first.
#include <string>

#include "messaging/common/RowTable.h"
#include "messaging/inbox/CountMap.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class SyncMessageList : public Component {
  public:
    static constexpr const char* kPanelPath =
        "MainCanvas/Message/MessageMain/Message Scroll View/Viewport/Panel For Message";

    explicit SyncMessageList(AppProcess& app) : app_(app) {}

    RowTable rows;  // maxOrders, orderTypes, orders, currOrders, ordersPanel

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

  private:
    View* container();
    AppProcess& app_;
};

// The count-map handler ("fetchAllMessageCountList").
void onMessageCountList(AppProcess& app, const FrameValue& data);
// While the link is down: total 0 and no rows.
void clearInbox(AppProcess& app);

}  // namespace qv
