#include "messaging/compose/MsgManager.h"

#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/common/Requests.h"
#include "messaging/common/Wipe.h"
#include "messaging/compose/ByteLimit.h"
#include "messaging/read/OpenNote.h"

namespace qv {

void MsgManager::onEnable() {
    MsgInput = WriteMessage ? WriteMessage->find("MsgInput") : nullptr;
    if (MsgInput) MsgInput->text.clear();
    if (ByteLimit) ByteLimit->text = byteCounterText(0);
    if (QuorvelBtn) QuorvelBtn->interactable = false;
}

void MsgManager::onDisable() {
    if (MsgInput) wipe(MsgInput->text);
    MsgInput = nullptr;
}

void MsgManager::GetBytesOfMsg() {
    app_.fps.IsPlayingAnimation = true;
    if (!MsgInput) return;
    msgText = MsgInput->text;
    size_t count = msgText.size();
    if (count > kMessageByteLimit) {
        std::string cut = cutToByteLimit(msgText);
        count = cut.size();
        wipe(MsgInput->text);
        MsgInput->text = std::move(cut);  // written back without a new change notice
    }
    wipe(msgText);
    if (ByteLimit) ByteLimit->text = byteCounterText(count);
}

void MsgManager::AbleQuorvelBtn() {
    app_.fps.IsPlayingAnimation = false;
    if (QuorvelBtn) QuorvelBtn->interactable = MsgInput && !MsgInput->text.empty();
}

bool MsgManager::Send() {
    if (!WriteMessage || !MsgInput || MsgInput->text.empty()) return false;
    PreferenceStore& prefs = app_.prefs();
    std::string name = WriteMessage->find("Write Message To")
                           ? WriteMessage->find("Write Message To")->text
                           : prefs.GetString(prefkeys::FriendNickName);
    if (!msgreq::sendMessage(app_, *WriteMessage)) {
        // Nothing left the phone: the text stays in the field.
        showMessagingNotice(app_, kNotSent);
        return false;
    }
    noteHandedOver(app_, name);
    return true;
}

void KeyboardController::WriteMessageKeyboard() {
    if (!WriteMessage) return;
    WriteMessage->multiline = true;
    WriteMessage->focused = WriteMessage->activeInHierarchy();
    app_.input.keyboardVisible = WriteMessage->focused;
}

void noteHandedOver(AppProcess& app, const std::string& recipientName) {
    auto& names = messagingState(app).pendingSendNames;
    if (names.size() >= 64) names.erase(names.begin());
    names.push_back(recipientName.empty() ? std::string(kUnknownName) : recipientName);
}

void onMessagingAnswer(AppProcess& app, const FrameValue& /*data*/, const FrameValue& code) {
    auto& names = messagingState(app).pendingSendNames;
    std::string name = names.empty() ? std::string() : names.front();
    if (!names.empty()) names.erase(names.begin());
    if (!code || !code->is_number_integer() || code->get<int64_t>() == 0) return;
    showMessagingNotice(
        app, name.empty() ? std::string("Your note was not sent: the server refused it.")
                          : "Your note to " + name + " was not sent: the server refused it.");
}

}  // namespace qv
