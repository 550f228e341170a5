#pragma once
// The reading screen's "add this sender" button. The messaging screen puts it on
// its "AddUnkownFriend" button:
//     auto& add = button.add<AddUnkownFriend>(app);
//     ui::onClick(button, [&add] { add.AddFriend(); });
// It opens the add pop-up (kAddPopupPath) on the add panel with the code
// "OppAddress" + "+" + "OppBoxPublicKey" filled in; when the friend is stored
// while "SeeMsg" is shown, applyAddedSender updates the reading screen.
#include "contacts/store/FriendInfo.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AddUnkownFriend : public Component {
  public:
    static constexpr const char* kAddPopupPath = "MainCanvas/AddFriendPopUp";

    explicit AddUnkownFriend(AppProcess& app) : app_(app) {}

    void AddFriend();

    // Reading-screen updates after the sender was added: "OppNickName",
    // "FriendNickName", "OppAddress", "FriendTag"; hides "AddUnkownFriend";
    // recolours "RePlyBtn" and "ConfirmBtn"; "NameText" = name + " (" + count + ")".
    static void applyAddedSender(AppProcess& app, View& seeMsg, const FriendInfo& added);

    void requireViews(RequiredViews& need) const override {
        need.scenePath(std::string(kAddPopupPath) + "/Add Friend/AddFriendPanel");
        need.scenePath(std::string(kAddPopupPath) + "/Add Friend/MyInfoPanel");
        need.scenePath(std::string(kAddPopupPath) +
                       "/Add Friend/AddFriendPanel/FriendQRinfo/FriendCodeInput");
    }

  private:
    AppProcess& app_;
};

}  // namespace qv
