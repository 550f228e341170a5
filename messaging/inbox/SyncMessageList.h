#pragma once
// The inbox list: one row per sender from the server's count map, newest first.
#include <memory>
#include <string>
#include <string_view>

#include "messaging/inbox/CountMap.h"
#include "messaging/time/DeviceCulture.h"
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
    // rows near the viewport are written again, with the new name.
    void bindFriendRebuild();

    void ClearMsgList();
    // Shows the senders newest first. Only the rows whose sender or count
    // changed are written again, and only those that have views: one more
    // note costs the rows it moves near the viewport, not the whole list.
    void SetMsgList(const CountList& entries);

    void requireViews(RequiredViews& need) const override {
        need(rows.ordersPanel, "ordersPanel");
        need.scenePath(kPanelPath);
    }

    // The senders shown, in row order.
    const CountList& shownEntries() const { return shown_; }

  private:
    void showNewestFirst(const CountList& entries);
    View* container();
    void fillRow(View& row, size_t index);
    const LocalTimeFormat& timeText();
    AppProcess& app_;
    CountList shown_;
    // Made once: making a date format is far dearer than using one.
    std::unique_ptr<LocalTimeFormat> timeText_;
    DeviceCulture timeCulture_;
};

// The count-map handler ("fetchAllMessageCountList"), from the frame's data.
void onMessageCountList(AppProcess& app, const FrameValue& data);
// The same answer, already read.
void applyCountMap(AppProcess& app, const CountMapAnswer& answer);
// The whole frame's text (the link's fetchAllMessageCountListText); false
// when it is not a frame (malformed, nested too deep): nothing changes. The
// account keeps the last frame, so the next is read for what changed.
bool onCountMapFrame(AppProcess& app, std::string_view frameText);
// While the link is down: total 0 and no rows; the last frame is forgotten.
void clearInbox(AppProcess& app);

}  // namespace qv
