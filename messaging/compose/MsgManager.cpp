/*
 * Takes a note from typing to handover: the field is cut to the byte limit, then Send keeps a
 * HeldNote copy that waits for the answer. onEnable publishes this object in the messaging state
 * so that a returned note can reach takeBack, and onDisable withdraws it. WriteMsg registers
 * itself the same way so that its pop-up can be hidden.
 */
#include "messaging/compose/MsgManager.h"

#include "identity/crypto/Wipe.h"
#include "identity/prefs/PrefKeys.h"
#include "messaging/MessagingState.h"
#include "messaging/MessagingViews.h"
#include "messaging/common/Requests.h"
#include "messaging/compose/ByteLimit.h"
#include "messaging/compose/NoteDelivery.h"
#include "messaging/read/OpenNote.h"

namespace qv {

void MsgManager::onEnable() {
    MsgInput = WriteMessage ? WriteMessage->find("MsgInput") : nullptr;
    if (MsgInput) MsgInput->text.clear();
    if (ByteLimit) ByteLimit->text = byteCounterText(0);
    if (QuorvelBtn) QuorvelBtn->interactable = false;
    messagingState(app_).compose = this;
}

// The text is wiped before the pointer to the field is dropped. The shared pointer is cleared only
// if it still names this object, so a screen enabled later keeps its registration.
void MsgManager::onDisable() {
    if (MsgInput) wipe(MsgInput->text);
    MsgInput = nullptr;
    if (messagingState(app_).compose == this) messagingState(app_).compose = nullptr;
}

void MsgManager::GetBytesOfMsg() {
    app_.fps.IsPlayingAnimation = true;
    if (!MsgInput) return;
    msgText = MsgInput->text;
    size_t count = msgText.size();
    // The size is in bytes, not characters. If a two-byte character fills bytes 200 and 201, the
    // cut leaves 199, so the count is taken again for the counter.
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
    HeldNote note;
    View* to = WriteMessage->find("Write Message To");
    note.name = to ? to->text : prefs.GetString(prefkeys::FriendNickName);
    // Kept with the note because a later comparison with this same preference decides whether the
    // text may return to the field.
    note.to = prefs.GetString(prefkeys::FriendAddress);
    note.boxKey = prefs.GetString(prefkeys::FriendBoxPublicKey);
    note.text = MsgInput->text;
    SendResult sent = msgreq::sendMessage(app_, *WriteMessage);
    if (sent.outcome != SendResult::HandedOver) {
        // Nothing left the phone: the text stays in the field.
        forgetNote(note);
        showMessagingNotice(app_, sent.outcome == SendResult::NoLink             ? kNotSent
                                  : sent.outcome == SendResult::FriendKeyInvalid ? kFriendKeyInvalid
                                                                                 : kNotSealed);
        return false;
    }
    note.thash = sent.thash;
    notePending(app_, std::move(note));
    return true;
}

bool MsgManager::takeBack(const std::string& text) {
    if (!MsgInput || !MsgInput->text.empty()) return false;
    MsgInput->setInputText(text);
    AbleQuorvelBtn();
    return true;
}

void WriteMsg::awake() {
    messagingState(app_).sendSuccess = this;
}

void WriteMsg::onDestroy() {
    if (messagingState(app_).sendSuccess == this) messagingState(app_).sendSuccess = nullptr;
}

void KeyboardController::WriteMessageKeyboard() {
    if (!WriteMessage) return;
    WriteMessage->multiline = true;
    // Focus and the keyboard flag follow one value, so a field that is not active in the hierarchy
    // gets neither.
    WriteMessage->focused = WriteMessage->activeInHierarchy();
    app_.input.keyboardVisible = WriteMessage->focused;
}

}  // namespace qv
