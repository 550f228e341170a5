// "SignOutPopup" under the settings page: signing out removes the account's
// only key from this phone, so the pop-up says so first and offers the key
// for a copy before the user confirms. Cancel changes nothing.
#include "contacts/share/Share.h"
#include "identity/pin/MyPrivateKeyPanel.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/MainLayout.h"
#include "shell/fps/AnimationControl.h"
#include "shell/navigation/NextBackButton.h"
#include "shell/signout/TempLogoutBtn.h"

namespace qv {

using namespace mainlayout;

// buildSettingsPage finds the result by the name "SignOutPopup" and connects the "Sign out" entry
// to it, so the name must match that entry's panel.
void buildSignOut(View& settings, AppProcess& app) {
    const Color danger = Color::rgb255(196, 64, 64);
    const Color soft = Color::rgb255(232, 236, 242);

    View& popup = ui::popup(settings, "SignOutPopup");
    addScreenAnimation(popup, app);
    ui::panel(popup, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& card = ui::panel(popup, "Card", kCard, {0, 10}, {340, 520}, 18);
    ui::text(card, "Title", "Sign out?", {0, 225}, {300, 30}, 21, kInk);
    ui::text(card, "Body",
             "This removes the account from this phone. It cannot be restored without its "
             "private key: keep a copy of the key before you sign out.",
             {0, 160}, {300, 80}, 15, kMuted);

    // The key, shown only on request and wiped from the view when hidden.
    View& keyBox = ui::panel(card, "KeyBox", kPageBackground, {0, 40}, {300, 130}, 12);
    // One text view serves two components: MyPrivateKeyPanel is given it for the key, and Share is
    // given it as the data to copy. Replacing the view means updating both.
    View& keyText = ui::text(keyBox, "PrivateKeyText", "", {0, 18}, {280, 84}, 15, kInk);
    keyText.multiline = true;
    keyBox.add<MyPrivateKeyPanel>(app).PrivateKeyText = &keyText;
    View& copy = ui::button(keyBox, "CopyBtn", "Copy key", {0, -44}, {140, 34}, soft, kAccent, 17);
    ui::text(copy, "CopiedText", "Copied", {110, 0}, {80, 20}, 13, theme::kSuccessInk)
        .setActive(false);
    auto& copyKey = copy.add<Share>(app);
    copyKey.MyInfoData = &keyText;
    ui::onClick(copy, [&copyKey] { copyKey.CopyText(); });
    // Hidden at the start, so opening the pop-up does not show the key; "View and copy the private
    // key" opens this box.
    keyBox.setActive(false);

    View& viewKey = ui::button(card, "ViewKeyBtn", "View and copy the private key", {0, -60},
                               {300, 44}, soft, kAccent, 22);
    auto& toKey = viewKey.add<NextBackButton>(app);
    toKey.NextPage = &keyBox;
    ui::onClick(viewKey, [&toKey] { toKey.OpenPopUp(); });

    // Shared by the two buttons below: TempLogoutBtn receives it for its message, and Cancel hides
    // it.
    View& error = ui::text(card, "ErrorText", "", {0, -105}, {300, 40}, 13, danger);
    error.setActive(false);

    View& cancel = ui::button(card, "CancelBtn", "Cancel", {-76, -200}, {140, 48}, soft, kInk, 24);
    auto& close = cancel.add<NextBackButton>(app);
    close.CurrentPage = &popup;
    close.PreviousPage = &keyBox;
    // The error is hidden first so that an old message is not waiting when the pop-up is opened
    // again. PreviousPage is the key box here, so closing both also puts the key away instead of
    // leaving it open for the next visit.
    ui::onClick(cancel, [&close, &error] {
        error.setActive(false);
        close.CloseTwoPopup();
    });

    View& confirm =
        ui::button(card, "SignOutBtn", "Sign out", {76, -200}, {140, 48}, danger, ui::kWhite, 24);
    // The button carries two components. The click goes to LogOut on the NextBackButton;
    // TempLogoutBtn is not called from here but holds the error text.
    confirm.add<TempLogoutBtn>(app).ErrorText = &error;
    auto& logOut = confirm.add<NextBackButton>(app);
    logOut.CurrentPage = &popup;
    logOut.PreviousPage = &keyBox;
    ui::onClick(confirm, [&logOut] { logOut.LogOut(); });
    popup.setActive(false);
}

}  // namespace qv
