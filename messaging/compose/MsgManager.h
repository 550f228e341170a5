#pragma once
// The compose screen "Write Message": the 200-byte limit while typing, the byte
// counter, the send button usable only with text, and sending without ever
// losing what was typed.
#include <string>

#include "messaging/common/JsonText.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class MsgManager : public Component {
  public:
    static constexpr const char* kNotSent =
        "Not connected to the message server. Your note was not sent; it is still here.";
    static constexpr const char* kFriendKeyInvalid =
        "This friend's key is not valid; add the friend again from their code";
    static constexpr const char* kNotSealed =
        "Your note could not be sealed for sending. It was not sent; it is still here.";

    explicit MsgManager(AppProcess& app) : app_(app) {}

    View* ByteLimit = nullptr;
    View* WriteMessage = nullptr;  // the compose screen, with "MsgInput"
    View* QuorvelBtn = nullptr;
    View* MsgInput = nullptr;  // looked up when shown, released when hidden
    std::string msgText;       // working copy while cutting

    void onEnable() override;
    void onDisable() override;
    void GetBytesOfMsg();
    void AbleQuorvelBtn();
    // The send button: hands the note to the server link. True when a client
    // took it; it is then pending until the server answers.
    bool Send();
    // A note that came back: its text into the empty field. False when the
    // user has typed something meanwhile (nothing of theirs is overwritten).
    bool takeBack(const std::string& text);

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(ByteLimit, "ByteLimit");
        need(WriteMessage, "WriteMessage");
        need(QuorvelBtn, "QuorvelBtn");
    }
};

// "Success" pop-up of the send: the note was handed over. Taken down again
// when the note comes back unsent.
class WriteMsg : public Component {
  public:
    explicit WriteMsg(AppProcess& app) : app_(app) {}
    bool SendSuccess = true;
    View* SuccessMessage = nullptr;
    void CheckSendSuccess() {
        if (SendSuccess && SuccessMessage) SuccessMessage->setActive(true);
    }
    void hideSuccess() {
        if (SuccessMessage) SuccessMessage->setActive(false);
    }
    void awake() override;
    void onDestroy() override;
    void requireViews(RequiredViews& need) const override {
        need(SuccessMessage, "SuccessMessage");
    }

  private:
    AppProcess& app_;
};

// The compose field keeps the keyboard's own editing line: on a desktop the
// field itself is that line, so it takes the focus when the screen starts.
class KeyboardController : public Component {
  public:
    explicit KeyboardController(AppProcess& app) : app_(app) {}
    View* WriteMessage = nullptr;  // the text field
    void start() override { WriteMessageKeyboard(); }
    void WriteMessageKeyboard();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override { need(WriteMessage, "WriteMessage"); }
};

// The three main tabs.
class Messaging : public Component {
  public:
    View* MessagePage = nullptr;
    View* WalletPage = nullptr;
    View* SettingsPage = nullptr;
    void OpenMessage() { only(MessagePage); }
    void OpenWallet() { only(WalletPage); }
    void OpenSettings() { only(SettingsPage); }

  private:
    void only(View* page) {
        for (View* p : {MessagePage, WalletPage, SettingsPage})
            if (p) p->setActive(p == page);
    }

  public:
    void requireViews(RequiredViews& need) const override {
        need(MessagePage, "MessagePage");
        need(WalletPage, "WalletPage");
        need(SettingsPage, "SettingsPage");
    }
};

}  // namespace qv
