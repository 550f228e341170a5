#pragma once
// The send-failed list: one row per undelivered note, oldest first, with
// resend (only for notes this account signed) and dismiss.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "messaging/common/JsonText.h"
#include "messaging/sendfailed/SendFailedRows.h"
#include "messaging/time/MessageTime.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"
#include "platform/ui/RowList.h"

namespace qv {

class SyncSendFailedMessageList : public Component {
  public:
    explicit SyncSendFailedMessageList(AppProcess& app) : app_(app) {}

    RowList rows;  // ordersPanel = PanelForMessage
    View* SentFailedNoti = nullptr;
    View* SentFailedBottomNoti[4] = {};
    View* SendFailedMessageList = nullptr;  // hidden when there are no rows

    void awake() override;
    void onDestroy() override;

    void ClearContactList() {
        rows.clear();
        records_.clear();
        heldIds_.clear();
    }
    void SetContactList();

  private:
    void showBadges(bool shown);
    void fillRow(View& row, size_t index);
    void fillHeldRow(View& row, uint64_t id);
    AppProcess& app_;
    std::vector<RefinedSendFailedMessageChunk> records_;  // in row order
    std::vector<uint64_t> heldIds_;  // the notes that came back, after records_
    std::unique_ptr<LocalTimeFormat> heldTime_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(SentFailedNoti, "SentFailedNoti");
        need(SentFailedBottomNoti[0], "SentFailedBottomNoti1");  // one bottom bar
        need(SendFailedMessageList, "SendFailedMessageList");
    }
};

// One row's resend and dismiss.
class SendFailedMessageManager : public Component {
  public:
    static constexpr const char* kNotOurs =
        "This note was not signed by this account and cannot be sent again. You can "
        "dismiss it.";
    static constexpr const char* kNoConnection =
        "Not connected to the message server. Nothing was changed; try again when the "
        "connection is back.";

    explicit SendFailedMessageManager(AppProcess& app) : app_(app) {}
    View* SendFailedMessageItem = nullptr;  // the row
    uint64_t heldNote = 0;  // a note that came back unsent (NotesInFlight id); 0 for the server's

    void resendFailedMesssage();
    void dismissFailedMessage();
    // Rebuilds the list from the local map.
    static void resyncSFM(AppProcess& app);

  private:
    AppProcess& app_;
};

// The answer handler of "fetchSendFailedMessageMap".
void onSendFailedMessageMap(AppProcess& app, const FrameValue& data);
// Rebuilds the list from the server's map and the notes that came back, and
// shows the badges exactly when it has rows.
void refreshSendFailedList(AppProcess& app);
// Whether the entry may be signed again by this account.
bool mayResend(AppProcess& app, const std::string& targetAddress, const std::string& thash);

}  // namespace qv
