#pragma once
// The two tabs of the add pop-up: "AddFriendBtn" shows "AddFriendPanel",
// "MyInfo" shows "MyInfoPanel" (both under the tab's grandparent).
#include "platform/engine/Component.h"
#include "platform/engine/View.h"

namespace qv {

class ToggleController : public Component {
  public:
    void AddFriendOption() {
        View* grand = view().parent() ? view().parent()->parent() : nullptr;
        if (!grand) return;
        View* add = grand->child("AddFriendPanel");
        View* mine = grand->child("MyInfoPanel");
        if (view().name == "AddFriendBtn") {
            if (mine) mine->setActive(false);
            if (add) add->setActive(true);
        } else if (view().name == "MyInfo") {
            if (add) add->setActive(false);
            if (mine) mine->setActive(true);
        }
    }
};

}  // namespace qv
