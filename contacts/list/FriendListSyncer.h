#pragma once
// Sits on a friend row and carries the row's friend to the other screens.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

class FriendListSyncer : public Cloneable<FriendListSyncer> {
  public:
    explicit FriendListSyncer(AppProcess& app) : app_(&app) {}

    View* Friend = nullptr;  // the row; its own view when unset

    // "FriendBoxPublicKey", "FriendAddress", "FriendNickName", "FriendTag" from the row.
    void UpdateFriendData();
    // "Write Message" under the row's fifth ancestor ("Contact").
    void ShowSendMsgPopUp();
    // "ContactSelected" under the row's fourth ancestor ("Panel").
    void ShowContactSelected();

    void remap(const ViewMap& map) override { Friend = map(Friend); }

  private:
    View& row() { return Friend ? *Friend : view(); }
    AppProcess* app_;
};

}  // namespace qv
