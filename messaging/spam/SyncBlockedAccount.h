#pragma once
// Spam reports and the blocked-accounts list: the report result pop-up, the
// list fetched whenever its panel is shown, and unblocking by address.
#include <string>
#include <vector>

#include "messaging/common/JsonText.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"
#include "platform/ui/RowList.h"

namespace qv {

class SyncBlockedAccount : public Component {
  public:
    static constexpr const char* kPanelPath =
        "MainCanvas/Settings/Friends/BlockedAccountPanel/BlockedAccountList/Viewport/"
        "BlockeAccountListPanel";

    explicit SyncBlockedAccount(AppProcess& app) : app_(app) {}

    RowList rows;
    View* UnblockInput = nullptr;  // oppAddressText: a tap on a row fills it
    View* EmptyNote = nullptr;     // says so once the server's answer is an empty list

    void awake() override;
    void onDestroy() override;

    void ClearBlockUserList() {
        rows.clear();
        addresses_.clear();
        if (EmptyNote) EmptyNote->setActive(true);
    }
    void setBlockedAccountsList(const std::vector<std::string>& SpamUserList);

  private:
    void fillRow(View& row, size_t index);
    AppProcess& app_;
    std::vector<std::string> addresses_;  // in row order

  public:
    void requireViews(RequiredViews& need) const override {
        need(UnblockInput, "UnblockInput");
        need(EmptyNote, "NoBlockedAccount");
        need.scenePath(kPanelPath);
    }
};

// Asks for the blocked list when its panel is shown.
class GetBlockedUser : public Component {
  public:
    explicit GetBlockedUser(AppProcess& app) : app_(app) {}
    void onEnable() override;

  private:
    AppProcess& app_;
};

// Answer handlers.
void onSpamUserList(AppProcess& app, const FrameValue& data);
void onRegisterSpamAnswer(AppProcess& app, const FrameValue& data, const FrameValue& code);
// The result pop-up's OK: after a successful report the reader leaves too.
void closeReportResult(AppProcess& app);
// The report pop-up's button and the unblock button.
void reportSender(AppProcess& app, const std::string& target);
void unblockTyped(AppProcess& app, View& input);

}  // namespace qv
