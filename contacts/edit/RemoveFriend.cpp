/*
 * Removes the friend whose address is stored under FriendAddress, then rebuilds the contact list;
 * a StorageError on the way is logged, shows FailPopUp and makes the result false.
 */
#include "contacts/edit/RemoveFriend.h"

#include "contacts/store/SaveFriendData.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

bool RemoveFriend::StartDeleting() {
    try {
        SaveFriendData::RemoveFriendEntry(app_, app_.prefs().GetString(prefkeys::FriendAddress));
        SaveFriendData::rebuildContactList(app_);
        app_.log().write("Friend removed");
        return true;
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend removal not saved: ") + e.what());
        if (FailPopUp) FailPopUp->setActive(true);
        return false;
    }
}

}  // namespace qv
