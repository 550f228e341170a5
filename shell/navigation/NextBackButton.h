#pragma once
// The navigation control of most screens: page changes, pop-ups, the compose
// screen, the PIN-to-sign-in step and signing out. Wallet row actions are
// added by the screens that own them.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"

namespace qv {

// Process-wide: the blocked-accounts panel found by unblockButtonClick.
struct NextBackButtonState {
    View* BlockedMessage = nullptr;  // valid only while the main scene that holds it lives
};

class NextBackButton : public Cloneable<NextBackButton> {
  public:
    explicit NextBackButton(AppProcess& app) : app_(&app) {}

    void ToNextPage();             // show NextPage, hide CurrentPage
    void ToPreviousPage();         // hide CurrentPage, show PreviousPage
    void OpenPopUp();              // show NextPage
    void ClosePopUp();             // hide CurrentPage
    void CloseCurrentPage();       // hide CurrentPage
    void BackToContact();          // show PreviousPage, hide NextPage and CurrentPage
    void DisableTwoPagesGoNext();  // hide CurrentPage and PreviousPage, show NextPage
    void CloseTwoPopup();          // hide CurrentPage, and PreviousPage if set
    // Show the compose screen with its "Write Message To" title set to "FriendNickName".
    void ToSendMsg();
    // Hide CurrentPage; show PreviousPage only when an account ("MyPIN" and
    // "MyPrivateKey") is stored.
    void ClosePINOpenSignIn();
    // Hide "MainCanvas/Settings/Friends/BlockedAccountPanel".
    void unblockButtonClick();
    // Sign out through the TempLogoutBtn on the same view, then hide
    // CurrentPage and PreviousPage (both stay when the sign-out did not start).
    void LogOut();

    void remap(const ViewMap& map) override;

    View* CurrentPage = nullptr;
    View* NextPage = nullptr;
    View* PreviousPage = nullptr;

  private:
    static void show(View* v, bool on) {
        if (v) v->setActive(on);
    }
    AppProcess* app_;
};

}  // namespace qv
