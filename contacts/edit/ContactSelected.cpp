/*
 * Puts the contact view back into its read-only state each time it opens, whatever an earlier edit
 * left, and lets InputFieldFocus unlock the nickname.
 */
#include "contacts/edit/ContactSelected.h"

#include "contacts/store/SaveFriendData.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

static void show(View* v, bool on) {
    if (v) v->setActive(on);
}

void ContactSelected::onEnable() {
    show(leftBtn, false);
    show(RightBtn, false);
    if (FriendNickName) FriendNickName->readOnly = true;
    show(SaveBtn, false);
    show(QuorvelBtn, true);
    show(Img, false);
    show(EditBtn, true);
    show(BackGroundGrey, true);
    show(DeleteBtn, true);
    show(FailPopUp, false);
    // Must follow the general reset, which has just shown both buttons; run earlier, these two
    // calls would be undone.
    if (SaveFriendData::isBuiltinAddress(app_, app_.prefs().GetString(prefkeys::FriendAddress))) {
        show(EditBtn, false);
        show(DeleteBtn, false);
    }
}

void ContactSelected::onDisable() {
    show(BackGroundGrey, false);
}

void ContactSelected::InputFieldFocus() {
    if (!FriendNickName) return;
    FriendNickName->readOnly = false;
    FriendNickName->focused = true;
}

}  // namespace qv
