#pragma once
// The number of a row in its list; removes its own row from the scene's FriendList.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class FriendOrder : public Cloneable<FriendOrder> {
  public:
    int orderNumber = 0;
    AppProcess* app = nullptr;  // to find the scene's FriendList
    void RemoveItem();
};

}  // namespace qv
