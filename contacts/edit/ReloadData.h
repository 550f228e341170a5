#pragma once
// Editing the selected friend: rename, re-tag, save.
#include <string>

#include "contacts/store/FriendInfo.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

// Pure: whether a save with an unchanged tag is refused because the new name is
// already used (any friend's, the friend's own included, or "quorvel"), without
// regard to case.
bool nicknameExists(const FriendMap& friends, const std::string& newNickname);

class ReloadData : public Component {
  public:
    explicit ReloadData(AppProcess& app) : app_(app) {}

    View* NickName = nullptr;    // nickname input
    View* NameExists = nullptr;  // error view
    View* FailPopUp = nullptr;   // the file could not be written
    std::string Address;
    std::string OldNickName;
    FriendInfo friendInfo;

    void onEnable() override;
    void EditFriendName();
    // Returns whether the edit was saved.
    bool ChangeFriendInfo();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(NickName, "NickName");
        need(NameExists, "NameExists");
        need(FailPopUp, "FailPopUp");
    }
};

}  // namespace qv
