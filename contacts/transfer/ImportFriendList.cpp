/*
 * Takes a pasted export through two steps: ImportNewFriendList decrypts and checks it, then
 * ReplaceFriendListBtnClick writes the accepted list. Between the two the result waits in
 * checked_, with its JSON form in imported_friend_list, whose emptiness means that nothing was
 * accepted. A refused text, a replacement attempt and the closing of the view each give the
 * accepted list up.
 */
#include "contacts/transfer/ImportFriendList.h"

#include "contacts/edit/AddFriendPanel.h"  // limitCodePoints
#include "contacts/store/FriendFile.h"
#include "contacts/store/SaveFriendData.h"
#include "contacts/transfer/FriendListTransfer.h"
#include "identity/crypto/CryptoError.h"
#include "identity/crypto/Wipe.h"

namespace qv {

std::string importPreview(const std::string& pasted) {
    std::string head = limitCodePoints(pasted, 30);
    // The sizes are in bytes, so the dots appear just when the cut removed something: 40 ASCII
    // letters become 30 and "...", while 30 stay as they are.
    return head.size() < pasted.size() ? head + "..." : head;
}

static void show(View* v, bool on) {
    if (v) v->setActive(on);
}

static void forget(std::string& secretText) {
    wipe(secretText);
}

void ImportFriendList::onEnable() {
    show(SuccessPopUp, false);
    show(FailPopUp, false);
    show(SaveFailPopUp, false);
    show(SuccessText, false);
    friend_list_from_clipboard.clear();
    if (encrypted_imported_friend_list) encrypted_imported_friend_list->text.clear();
    if (pw_for_export) pw_for_export->text.clear();
}

void ImportFriendList::onDisable() {
    if (encrypted_imported_friend_list) encrypted_imported_friend_list->text.clear();
    if (pw_for_export) pw_for_export->text.clear();
    forget(imported_friend_list);
    checked_ = FriendMap();
}

void ImportFriendList::pasteFromClipboard() {
    friend_list_from_clipboard = app_.clipboard ? app_.clipboard->getText() : std::string();
    // Only the preview is shortened; decryption uses the whole text in friend_list_from_clipboard.
    if (encrypted_imported_friend_list)
        encrypted_imported_friend_list->text = importPreview(friend_list_from_clipboard);
}

bool ImportFriendList::ImportNewFriendList() {
    std::string password = pw_for_export ? pw_for_export->text : std::string();
    try {
        checked_ = readExportText(friend_list_from_clipboard, password);
        imported_friend_list = serializeFriendList(checked_);
        show(SuccessPopUp, true);
        return true;
    } catch (const CryptoError&) {
        app_.log().write("Friend list import refused: not an export or wrong number");
    } catch (const FriendFileError& e) {
        app_.log().write(std::string("Friend list import refused: ") + e.what());
    }
    // Both handlers fall through to here. A refused text also discards a list accepted earlier,
    // which the confirm button could otherwise still write.
    checked_ = FriendMap();
    forget(imported_friend_list);
    show(FailPopUp, true);
    return false;
}

void ImportFriendList::ReplaceFriendListBtnClick() {
    if (imported_friend_list.empty()) {
        show(SuccessPopUp, false);
        show(FailPopUp, true);
        return;
    }
    try {
        // The save comes first: if it throws StorageError, the contact list is not rebuilt and no
        // success is shown.
        SaveFriendData::commitFriendList(app_, FriendMap(checked_));
        SaveFriendData::rebuildContactList(app_);
        app_.log().write("Friend list replaced by an import");
        show(SuccessPopUp, false);
        show(SuccessText, true);
    } catch (const StorageError& e) {
        app_.log().write(std::string("Imported friend list not saved: ") + e.what());
        show(SuccessPopUp, false);
        show(SaveFailPopUp, true);
    }
    // Runs after a success and after a failed save alike, so another try has to start again at
    // ImportNewFriendList.
    forget(imported_friend_list);
    checked_ = FriendMap();
}

}  // namespace qv
