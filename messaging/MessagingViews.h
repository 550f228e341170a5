#pragma once
// The views of the messaging screens that the server answers touch. One per
// main scene, on the "Message" page; the answer handlers reach it through MessagingState.
#include "messaging/MessagingState.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class MessagingViews : public Component {
  public:
    explicit MessagingViews(AppProcess& app) : app_(app) {}

    View* Message = nullptr;      // the messaging page
    View* MessageMain = nullptr;  // the inbox
    View* NoMessage = nullptr;
    View* seeMsgPanel = nullptr;  // "SeeMsg"
    View* Paper = nullptr;
    View* MsgText = nullptr;
    View* LoadingMessageAnimation = nullptr;
    View* LoadingDeleteAnimation = nullptr;
    View* BurningAnimation = nullptr;
    View* BlockUserPopup = nullptr;
    View* BlockResultPopup = nullptr;
    View* CheckImage = nullptr;
    View* FailImage = nullptr;
    View* SendFailedMessageList = nullptr;  // carries SyncSendFailedMessageList
    View* SentFailedNoti = nullptr;
    View* SentFailedBottomNoti[4] = {};  // on the bottom bar, when it has them
    View* NoticePopup = nullptr;  // "MessagingNotice" with "Card/NoticeText", made on first use

    void awake() override { messagingState(app_).views = this; }
    // Finds the bottom bar's badges (built after this page) and listens to the
    // server's answer to "messaging".
    void start() override;
    void onDestroy() override {
        if (messagingState(app_).views == this) messagingState(app_).views = nullptr;
    }

    // The five send-failed badges.
    void showSendFailedBadges(bool shown);
    // Shows a notice with its text on top of the messaging screens.
    void showNotice(const std::string& text);

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(Message, "Message");
        need(MessageMain, "MessageMain");
        need(NoMessage, "NoMessage");
        need(seeMsgPanel, "seeMsgPanel");
        need(Paper, "Paper");
        need(MsgText, "MsgText");
        need(LoadingMessageAnimation, "LoadingMessageAnimation");
        need(LoadingDeleteAnimation, "LoadingDeleteAnimation");
        need(BurningAnimation, "BurningAnimation");
        need(BlockUserPopup, "BlockUserPopup");
        need(BlockResultPopup, "BlockResultPopup");
        need.named(BlockResultPopup, "ResultText");
        need.named(BlockResultPopup, "ResultImage");
        need(CheckImage, "CheckImage");
        need(FailImage, "FailImage");
        need(SendFailedMessageList, "SendFailedMessageList");
        need(SentFailedNoti, "SentFailedNoti");
    }
};

// A notice for the user from anywhere in the messaging screens; logged (without
// its text's secrets: notices never carry message text) when no scene is live.
void showMessagingNotice(AppProcess& app, const std::string& text);

}  // namespace qv
