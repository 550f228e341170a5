/*
 * Loads the selected friend into the edit view and saves a changed nickname and tag. onEnable
 * fills the fields from the preferences and the friend table, EditFriendName unlocks the input,
 * and ChangeFriendInfo checks the name, saves it and then updates the selection. It returns false
 * when the name is taken or storage fails, each with its own notice.
 */
#include "contacts/edit/ReloadData.h"

#include "contacts/store/FriendOrdering.h"
#include "contacts/store/SaveFriendData.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

// Case is ignored, and the built-in name counts as taken even with an empty table.
bool nicknameExists(const FriendMap& friends, const std::string& newNickname) {
    if (equalsIgnoreCase(newNickname, kBuiltinNickName)) return true;
    for (const auto& [address, info] : friends)
        if (equalsIgnoreCase(info.NickName, newNickname)) return true;
    return false;
}

void ReloadData::onEnable() {
    if (NameExists) NameExists->setActive(false);
    if (NickName) NickName->readOnly = true;
    Address = app_.prefs().GetString(prefkeys::FriendAddress);
    OldNickName = app_.prefs().GetString(prefkeys::FriendNickName);
    if (NickName) NickName->text = OldNickName;
    const FriendInfo* f = SaveFriendData::findFriend(app_, Address);
    friendInfo = f ? *f : FriendInfo{};
}

void ReloadData::EditFriendName() {
    if (NickName) NickName->readOnly = false;
}

bool ReloadData::ChangeFriendInfo() {
    std::string newNickname = NickName ? NickName->text : std::string();
    auto& prefs = app_.prefs();
    try {
        // A file this process wrote or read last is not read again.
        if (!SaveFriendData::tableIsFile(app_)) {
            auto fromFile = SaveFriendData::GetFriendList(app_);
            // If the file gives no list, the table in memory stays in use.
            if (fromFile) SaveFriendData::setTable(app_, std::move(*fromFile));
        }
        bool tagUnchanged =
            prefs.GetString(prefkeys::FriendTag) == prefs.GetString(prefkeys::NewFriendTag);
        // The table still holds the friend being edited, so its own unchanged name counts as
        // taken. With a new tag the check is skipped, so the tag can change while the name stays.
        if (tagUnchanged && nicknameExists(SaveFriendData::friends(app_).records(), newNickname)) {
            if (NameExists) NameExists->setActive(true);
            return false;
        }
        if (NameExists) NameExists->setActive(false);
        // The file first: a failed save leaves the selection as it was.
        SaveFriendData::ChangeNickname(app_, prefs.GetString(prefkeys::FriendAddress), newNickname);
        SaveFriendData::rebuildContactList(app_);
        // Copying the new tag makes the two tag preferences equal, so a second save counts the tag
        // as unchanged.
        prefs.apply(
            PrefBatch()
                .setString(prefkeys::FriendNickName.str(), newNickname)
                .setString(prefkeys::FriendTag.str(), prefs.GetString(prefkeys::NewFriendTag)));
        if (NickName) NickName->readOnly = true;
        OldNickName = newNickname;
        return true;
    } catch (const StorageError& e) {
        app_.log().write(std::string("Friend edit not saved: ") + e.what());
        if (FailPopUp) FailPopUp->setActive(true);
        return false;
    }
}

}  // namespace qv
