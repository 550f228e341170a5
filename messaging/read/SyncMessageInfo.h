#pragma once
// Reading a sender's notes once: open from an inbox row, download, show the
// first, confirm (or reply / exit on the last), move on after the server's
// answer. One instance on each inbox row, one on the reading screen "SeeMsg".
#include <memory>

#include "messaging/common/JsonText.h"
#include "messaging/time/MessageTime.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class SyncMessageInfo : public Component {
  public:
    static constexpr const char* kConfirmFailed =
        "The server did not confirm this message. It is still waiting for you; "
        "confirm it again.";
    static constexpr const char* kNotConnected =
        "Not connected to the message server. Nothing was confirmed; try again when "
        "the connection is back.";

    explicit SyncMessageInfo(AppProcess& app) : app_(app) {}

    View* Friend = nullptr;  // the inbox row of this instance (none on "SeeMsg")

    void onDestroy() override;

    void TurnOnMsgPanel();  // on a row
    void displayDefault();  // on the reading screen
    void clickConfirmButton() { param(0); }
    void clickReplyButton() { param(1); }
    void clickExitButton() { param(2); }
    void tryConfirm();
    void afterResponseFallback();
    void rollbackButtons();
    // A refused or unsent confirmation: the note stays, the buttons come back.
    void confirmFailed(const char* notice);

    void replyRoutine();
    void exitRoutine();

  private:
    void param(int32_t which);
    // Made once: making a date format is far dearer than using one.
    const LocalTimeFormat& timeFormat();
    std::shared_ptr<LocalTimeFormat> timeFormat_;
    void setButtonsInteractable(bool usable);
    View* seeMsg() const;
    AppProcess& app_;
};

// Decrypts and shows the first downloaded note (ServerCommunication.displayMessage).
void displayMessage(AppProcess& app);

// Server answers of the reading screen.
void onMessageContentList(AppProcess& app, const FrameValue& data);
void onConfirmMessageAnswer(AppProcess& app, const FrameValue& data, const FrameValue& code);

}  // namespace qv
