/*
 * Stores the texts of a friend row as the selected friend and opens the views that show that
 * friend. Both Show methods take the nickname from the preferences, not from the row, so
 * UpdateFriendData has to succeed first. The target views are reached by climbing a fixed number
 * of ancestors, so a change in the row's nesting breaks the lookup.
 */
#include "contacts/list/FriendListSyncer.h"

#include "identity/prefs/PrefKeys.h"
#include "platform/engine/FindNamed.h"

namespace qv {

// A missing child counts as empty text, which then replaces the stored value instead of leaving
// the earlier friend's.
static std::string textOf(const View& row, const char* name) {
    View* v = row.child(name);
    return v ? v->text : std::string();
}

void FriendListSyncer::UpdateFriendData() {
    View& r = row();
    // One write: a failure leaves the earlier selection whole, never the key
    // of one friend beside the address of another.
    app_->prefs().apply(
        PrefBatch()
            .setString(prefkeys::FriendBoxPublicKey.str(), textOf(r, "BoxPublicKey"))
            .setString(prefkeys::FriendAddress.str(), textOf(r, "Address"))
            .setString(prefkeys::FriendNickName.str(), textOf(r, "NickName"))
            .setString(prefkeys::FriendTag.str(), textOf(r, "Tag")));
}

void FriendListSyncer::ShowSendMsgPopUp() {
    View* contact = ancestor(row(), 5);
    View* write = contact ? contact->child("Write Message") : nullptr;
    if (!write) {
        app_->log().write("Write Message view missing");
        return;
    }
    if (View* to = findNamed(*write, "Write Message To"))
        to->text = app_->prefs().GetString(prefkeys::FriendNickName);
    write->setActive(true);
}

void FriendListSyncer::ShowContactSelected() {
    View* panel = ancestor(row(), 4);
    View* selected = panel ? panel->child("ContactSelected") : nullptr;
    if (!selected) return;
    if (View* name = findNamed(*selected, "FriendNickName"))
        name->text = app_->prefs().GetString(prefkeys::FriendNickName);
    View* tagImg = row().child("TagImg");
    // The label keeps its former colour when the row has no TagImg.
    if (View* label = findNamed(*selected, "LabelImg"); label && tagImg)
        label->color = tagImg->color;
    selected->setActive(true);
}

}  // namespace qv
