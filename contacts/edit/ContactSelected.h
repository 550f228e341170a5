#pragma once
// The contact detail view: nickname, tag, write, edit and delete. The built-in
// contact (recognised by its configured address) can be neither edited nor removed.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class ContactSelected : public Component {
  public:
    explicit ContactSelected(AppProcess& app) : app_(app) {}

    View* leftBtn = nullptr;
    View* RightBtn = nullptr;
    View* FriendNickName = nullptr;  // nickname input
    View* EditBtn = nullptr;
    View* SaveBtn = nullptr;
    View* QuorvelBtn = nullptr;  // write a message
    View* Img = nullptr;
    View* BackGroundGrey = nullptr;
    View* DeleteBtn = nullptr;
    View* FailPopUp = nullptr;

    void onEnable() override;
    void onDisable() override;
    // The edit button: the nickname becomes editable and takes the cursor.
    void InputFieldFocus();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(leftBtn, "leftBtn");
        need(RightBtn, "RightBtn");
        need(FriendNickName, "FriendNickName");
        need(EditBtn, "EditBtn");
        need(SaveBtn, "SaveBtn");
        need(QuorvelBtn, "QuorvelBtn");
        need(Img, "Img");
        need(BackGroundGrey, "BackGroundGrey");
        need(DeleteBtn, "DeleteBtn");
        need(FailPopUp, "FailPopUp");
    }
};

}  // namespace qv
