#pragma once
// The import view: paste an exported text, type its number, confirm, and the
// friend list is replaced. A text that does not decrypt to a friend list is
// refused before anything is written.
#include <string>

#include "contacts/store/FriendInfo.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

// The preview of a pasted text: its first 30 characters and "..."; a shorter
// text is shown whole.
std::string importPreview(const std::string& pasted);

class ImportFriendList : public Component {
  public:
    explicit ImportFriendList(AppProcess& app) : app_(app) {}

    std::string friend_list_from_clipboard;
    View* encrypted_imported_friend_list = nullptr;  // preview text
    View* pw_for_export = nullptr;                   // number input
    std::string imported_friend_list;                // the decrypted JSON text
    View* SuccessPopUp = nullptr;
    View* FailPopUp = nullptr;      // the text or the number is wrong
    View* SaveFailPopUp = nullptr;  // the accepted list could not be written
    View* SuccessText = nullptr;

    void onEnable() override;
    void onDisable() override;
    void pasteFromClipboard();
    // Returns whether the text was accepted (SuccessPopUp shown).
    bool ImportNewFriendList();
    void ReplaceFriendListBtnClick();

  private:
    AppProcess& app_;
    FriendMap checked_;  // the accepted list, written on confirmation

  public:
    void requireViews(RequiredViews& need) const override {
        need(encrypted_imported_friend_list, "encrypted_imported_friend_list");
        need(pw_for_export, "pw_for_export");
        need(SuccessPopUp, "SuccessPopUp");
        need(FailPopUp, "FailPopUp");
        need(SaveFailPopUp, "SaveFailPopUp");
        need(SuccessText, "SuccessText");
    }
};

}  // namespace qv
