/*
 * Carries spam reports and the blocked list from request to screen. reportSender shows the loading
 * view once the request is sent, onRegisterSpamAnswer swaps it for the result, and
 * closeReportResult then closes the reader if the report succeeded. The blocked list is requested
 * whenever GetBlockedUser is enabled, and the answer fills the SyncBlockedAccount registered in
 * MessagingState, if there is one.
 */
#include "messaging/spam/SyncBlockedAccount.h"

#include "identity/crypto/Wipe.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/common/Requests.h"
#include "messaging/spam/SpamList.h"
#include "platform/engine/Wiring.h"

namespace qv {
namespace {

// Loading and the report pop-up are closed first, so they go away even when there is no result
// pop-up to show.
void showResult(AppProcess& app, bool success) {
    MessagingViews* views = messagingState(app).views;
    if (!views) return;
    if (views->LoadingDeleteAnimation) views->LoadingDeleteAnimation->setActive(false);
    if (views->BlockUserPopup) views->BlockUserPopup->setActive(false);
    View* result = views->BlockResultPopup;
    if (!result) return;
    result->setActive(true);
    if (View* text = needNamed(*result, "ResultText")) text->text = success ? "Success" : "Failed";
    if (View* image = needNamed(*result, "ResultImage")) {
        View* picture = success ? views->CheckImage : views->FailImage;
        // Without a picture the image is cleared but its colour stays.
        image->image = picture ? picture->image : nullptr;
        image->color = picture ? picture->color : image->color;
    }
}

}  // namespace

void SyncBlockedAccount::awake() {
    messagingState(app_).blocked = this;
}

void SyncBlockedAccount::onDestroy() {
    if (messagingState(app_).blocked == this) messagingState(app_).blocked = nullptr;
}

void SyncBlockedAccount::setBlockedAccountsList(const std::vector<std::string>& SpamUserList) {
    // An answer of "{}" arrives as a list of one element and ends here, with no rows and the empty
    // note shown.
    if (spamListIsEmpty(SpamUserList)) {
        ClearBlockUserList();
        return;
    }
    addresses_ = SpamUserList;
    if (EmptyNote) EmptyNote->setActive(false);
    // Set before the rows are made; if the path is not found, the rows keep the panel they had.
    if (View* root = app_.scenes().root())
        if (View* panel = need(*root, kPanelPath)) rows.ordersPanel = panel;
    rows.show(addresses_.size(), [this](View& row, size_t index) { fillRow(row, index); });
}

void SyncBlockedAccount::fillRow(View& row, size_t index) {
    const std::string& address = addresses_[index];
    setChildText(row, "Address", address);
    View* input = UnblockInput;
    // The handler holds its own copy of the address, because addresses_ is emptied when the list
    // is cleared.
    row.onClick = {[input, address] {
        if (input) input->setInputText(address);
    }};
}

void GetBlockedUser::onEnable() {
    msgreq::fetchSpamUserList(app_);
}

void onSpamUserList(AppProcess& app, const FrameValue& data) {
    MessagingState& state = messagingState(app);
    // Cleared before the answer is read, so an empty answer leaves no old rows behind.
    if (state.blocked) state.blocked->ClearBlockUserList();
    std::vector<std::string> list = splitSpamUserList(data);
    if (list.empty()) return;
    if (state.blocked) state.blocked->setBlockedAccountsList(list);
}

void onRegisterSpamAnswer(AppProcess& app, const FrameValue& /*data*/, const FrameValue& code) {
    // Only an integer 0 counts as success; a missing code or the text "0" is shown as a failure.
    bool ok = code && code->is_number_integer() && code->get<int64_t>() == 0;
    if (ok) {
        // The server has moved the sender's notes away: none is left here to
        // read or confirm, so the reader leaves once the result is read.
        MessagingState& state = messagingState(app);
        messageData(app).clear();
        state.confirmPending = false;
        state.leaveReaderAfterReport = true;
        if (state.views && state.views->MsgText) wipe(state.views->MsgText->text);
        msgreq::fetchAllMessageCountList(app);
    }
    showResult(app, ok);
}

void closeReportResult(AppProcess& app) {
    MessagingState& state = messagingState(app);
    MessagingViews* views = state.views;
    if (views && views->BlockResultPopup) views->BlockResultPopup->setActive(false);
    if (!state.leaveReaderAfterReport) return;
    // Reset before the reader closes, so one successful report closes it once. After a failed
    // report the reader stays open.
    state.leaveReaderAfterReport = false;
    if (views && views->seeMsgPanel) views->seeMsgPanel->setActive(false);
}

void reportSender(AppProcess& app, const std::string& target) {
    MessagingViews* views = messagingState(app).views;
    if (!msgreq::sendRegisterSpamRequest(app, target)) {
        showResult(app, false);  // nothing was sent: never leave the user guessing
        return;
    }
    if (views && views->LoadingDeleteAnimation) views->LoadingDeleteAnimation->setActive(true);
}

void unblockTyped(AppProcess& app, View& input) {
    // An empty input is ignored without a notice.
    if (input.text.empty()) return;
    if (!msgreq::sendUnregisterSpamRequest(app, input))
        showMessagingNotice(app,
                            "Not connected to the message server. Nothing was unblocked; try "
                            "again when the connection is back.");
}

}  // namespace qv
