/*
 * Carries out a screen's navigation by showing and hiding three wired views, where an unset view
 * is passed over. Some steps also depend on stored data: the compose title, the account check
 * before sign-in and the outcome of a sign-out.
 */
#include "shell/navigation/NextBackButton.h"

#include <string_view>

#include "identity/prefs/PrefKeys.h"
#include "platform/engine/FindNamed.h"
#include "shell/signout/TempLogoutBtn.h"

namespace qv {

void NextBackButton::ToNextPage() {
    show(NextPage, true);
    show(CurrentPage, false);
}

void NextBackButton::ToPreviousPage() {
    show(CurrentPage, false);
    show(PreviousPage, true);
}

void NextBackButton::OpenPopUp() {
    show(NextPage, true);
}

void NextBackButton::ClosePopUp() {
    show(CurrentPage, false);
}

void NextBackButton::CloseCurrentPage() {
    show(CurrentPage, false);
}

void NextBackButton::BackToContact() {
    show(PreviousPage, true);
    show(NextPage, false);
    show(CurrentPage, false);
}

void NextBackButton::DisableTwoPagesGoNext() {
    show(CurrentPage, false);
    show(PreviousPage, false);
    show(NextPage, true);
}

void NextBackButton::CloseTwoPopup() {
    show(CurrentPage, false);
    show(PreviousPage, false);
}

void NextBackButton::ToSendMsg() {
    show(NextPage, true);
    // The title is looked up inside NextPage itself; if the page or the title is absent, the text
    // is left alone.
    if (View* title = NextPage ? findNamed(*NextPage, "Write Message To") : nullptr)
        title->text = app_->prefs().GetString(prefkeys::FriendNickName);
}

void NextBackButton::ClosePINOpenSignIn() {
    show(CurrentPage, false);
    // With no stored account only the current page closes, and PreviousPage is not shown.
    if (prefkeys::hasAccount(app_->prefs())) show(PreviousPage, true);
}

void NextBackButton::unblockButtonClick() {
    View* root = app_->scenes().root();
    View* panel = root ? root->find("MainCanvas/Settings/Friends/BlockedAccountPanel") : nullptr;
    // Stored on every click, so a panel not found replaces an earlier pointer with null.
    app_->state<NextBackButtonState>().BlockedMessage = panel;
    show(panel, false);
}

void NextBackButton::LogOut() {
    auto* logout = view().get<TempLogoutBtn>();
    // Both pages stay as they are unless TempLogout reports true.
    if (!logout || !logout->TempLogout()) return;
    show(CurrentPage, false);
    show(PreviousPage, false);
}

void NextBackButton::remap(const ViewMap& map) {
    CurrentPage = map(CurrentPage);
    NextPage = map(NextPage);
    PreviousPage = map(PreviousPage);
}

}  // namespace qv
