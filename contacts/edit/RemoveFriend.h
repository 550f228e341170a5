#pragma once
// Removing the selected friend ("FriendAddress").
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class RemoveFriend : public Component {
  public:
    explicit RemoveFriend(AppProcess& app) : app_(app) {}
    View* FailPopUp = nullptr;
    // Returns whether the friend was removed and the file written.
    bool StartDeleting();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override { need(FailPopUp, "FailPopUp"); }
};

}  // namespace qv
