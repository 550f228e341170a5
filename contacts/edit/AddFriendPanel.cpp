/*
 * Prepares the add panel each time it opens and shows or clears its error text. Opening installs
 * the nickname limit, hides an old error, sets whether the MyInfo toggle can be used and resets
 * the tag picker. The ErrorMsg methods differ only in their AddOutcome and end in showError, which
 * does nothing when the label is missing.
 */
#include "contacts/edit/AddFriendPanel.h"

#include "contacts/store/FriendValidation.h"
#include "contacts/tags/GetTag.h"
#include "platform/engine/FindNamed.h"

namespace qv {

std::string limitCodePoints(const std::string& text, int limit) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 2, "aéb"
        // is cut at index 3, keeping both bytes of é.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == limit) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

void AddFriendPanel::onEnable() {
    // The limit also marks the callback as installed, so opening the panel again does not add a
    // second one.
    if (NickNameInput && NickNameInput->characterLimit != kNickNameLimit) {
        NickNameInput->characterLimit = kNickNameLimit;
        // The limit holds however the text arrives (typed, pasted, scripted).
        View* input = NickNameInput;
        input->onValueChanged.push_back([input](const std::string& t) {
            std::string cut = limitCodePoints(t, kNickNameLimit);
            if (cut != t) input->text = cut;
        });
    }
    hideError();
    if (View* parent = view().parent()) {
        if (View* myInfo = parent->find("ToggleGroup/MyInfo")) {
            View* seeMsg = readingScreen();
            myInfo->interactable = !(seeMsg && seeMsg->activeInHierarchy());
        }
    }
    if (TagPicker) TagPicker->startAt("TagBtn0");
}

View* AddFriendPanel::errorText() const {
    return FriendQRinfo ? findNamed(*FriendQRinfo, "ErrorText") : nullptr;
}

View* AddFriendPanel::readingScreen() {
    // Only a found view is kept; a failed search is tried again on the next call.
    if (!SeeMsg) {
        if (View* root = app_.scenes().root()) SeeMsg = root->find("MainCanvas/Message/SeeMsg");
    }
    return SeeMsg;
}

void AddFriendPanel::showError(const std::string& text) {
    if (View* e = errorText()) {
        e->text = text;
        e->setActive(true);
    }
}

void AddFriendPanel::hideError() {
    if (View* e = errorText()) e->setActive(false);
}

void AddFriendPanel::ErrorMsgWithEmptyNickName() {
    showError(addOutcomeMessage(AddOutcome::NicknameEmpty));
}
void AddFriendPanel::ErrorMsgWithSameNickName() {
    showError(addOutcomeMessage(AddOutcome::NameTaken));
}
void AddFriendPanel::ErrorMsgWithWrongCode() {
    showError(addOutcomeMessage(AddOutcome::WrongCodeSize));
}
void AddFriendPanel::ErrorMsgWithSameKey() {
    showError(addOutcomeMessage(AddOutcome::CodeKnown));
}

}  // namespace qv
