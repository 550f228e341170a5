// "Account_Security" under the settings page, opened from "Security": one row
// per wallet with its key view on request and its delete button, and the
// question asked before a wallet is deleted.
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "scenes/main/MainLayout.h"
#include "shell/navigation/NextBackButton.h"
#include "wallet/WalletListScreens.h"

namespace qv {
namespace {

using namespace mainlayout;
const Color kDanger = Color::rgb255(200, 60, 60);

// Builds the row that serves as the list's template. The "Key" and "Delete" buttons get no click
// handler here, and the address is left empty.
View& buildSettingRow(View& parent) {
    View& row = ui::panel(parent, "MyWalletRow", kCard, {}, {358, 54}, 14);
    ui::text(row, "MyAddress", "", {-65, 0}, {210, 26}, 16, kInk, TextAlign::Left);
    // The row reaches from -179 to 179. The address ends at 40, this button spans 48 to 104 and
    // "Delete" spans 108 to 170, so there is little room to widen any of them.
    ui::button(row, "ShowKeyBtn", "Key", {76, 0}, {56, 30}, kPageBackground, kAccent, 10);
    ui::button(row, "deleteBtn", "Delete", {139, 0}, {62, 30}, kPageBackground, kDanger, 10);
    // Over the row while open; hidden until asked for.
    View& keyView = ui::panel(row, "MyDataImg", kPageBackground, {0, -40}, {358, 50}, 10);
    ui::text(keyView, "MyDataText", "", {}, {340, 44}, 12, kInk).multiline = true;
    keyView.setActive(false);
    row.setActive(false);
    return row;
}

// Builds the question with an empty message and an empty key. "Delete for good" is wired by
// buildWalletSettings through the path "Card/DeleteBtn", so the names of the card and the button
// must stay in step with it.
View& buildDeletePopup(View& page) {
    View& popup = ui::popup(page, "DeleteWalletPopup");
    ui::panel(popup, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& card = ui::panel(popup, "Card", kCard, {0, 20}, {340, 420}, 18);
    ui::text(card, "Message", "", {0, 130}, {300, 130}, 15, kInk).multiline = true;
    View& keyBox = ui::panel(card, "KeyBox", kPageBackground, {0, 15}, {300, 80}, 12);
    ui::text(keyBox, "KeyText", "", {}, {280, 70}, 14, kInk).multiline = true;
    keyBox.setActive(false);
    View& showKey = ui::button(card, "ShowKeyBtn", "Show the key", {0, -60}, {280, 44},
                               kPageBackground, kAccent, 22);
    ui::onClick(showKey, [&keyBox] { keyBox.setActive(true); });
    ui::button(card, "DeleteBtn", "Delete for good", {0, -115}, {280, 44}, kDanger, ui::kWhite, 22);
    View& cancel =
        ui::button(card, "CancelBtn", "Cancel", {0, -170}, {280, 40}, ui::kClear, kMuted, 20);
    // Cancelling just hides the pop-up; the wallet list is not called.
    ui::onClick(cancel, [&popup] { popup.setActive(false); });
    return popup;
}

// The message starts empty, and OK does nothing but hide the pop-up.
View& buildErrorPopup(View& page) {
    View& popup = ui::popup(page, "WalletErrorPopup");
    ui::panel(popup, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& card = ui::panel(popup, "Card", kCard, {0, 20}, {340, 240}, 18);
    ui::text(card, "Message", "", {0, 40}, {300, 130}, 15, kInk).multiline = true;
    View& ok = ui::button(card, "OkBtn", "OK", {0, -80}, {280, 44}, kPageBackground, kAccent, 22);
    ui::onClick(ok, [&popup] { popup.setActive(false); });
    return popup;
}

}  // namespace

// Expects "Security" to have been built already, since both the way in and the way back depend on
// it. The list component sits on the inner panel and is given its template, its content node and
// its two pop-ups here.
void buildWalletSettings(View& settings, AppProcess& app) {
    View& page = ui::page(settings, "Account_Security", kPageBackground);
    page.size = {kScreenW, kScreenH};
    ui::text(page, "Title", "Wallets", {-20, kTitleY}, {220, 40}, 26, kInk, TextAlign::Left);
    View& panel = ui::node(page, "MyWalletPanel", {}, {kScreenW, kScreenH});
    // The area is placed by its centre: top - height / 2 makes it run from top down to
    // kContentBottom exactly.
    const float top = kContentTop - 10, height = top - kContentBottom;
    View& scroll = ui::scrollArea(panel, "Scroll View", {0, top - height / 2}, {374, height});
    View& content =
        ui::node(scroll.at("Viewport"), "Content", {0, height / 2 - 30 - 130}, {374, height});
    // The parent is inactive, so the template under it stays out of sight even if its own active
    // flag is changed.
    View& templates = ui::node(page, "Templates");
    templates.setActive(false);
    View& rowTemplate = buildSettingRow(templates);

    auto& list = panel.add<makeWalletSetting>(app);
    list.rows.orderTypes = {&rowTemplate};
    list.rows.ordersPanel = &content;
    list.rows.maxOrders = 10;
    // The pop-ups are built after the scroll area and are children of the page, so they lie over
    // the rows.
    list.DeletePopup = &buildDeletePopup(page);
    list.ErrorPopup = &buildErrorPopup(page);
    ui::onClick(list.DeletePopup->at("Card/DeleteBtn"), [&list] { list.ConfirmDelete(); });

    // Reached from "Security"; back returns there.
    View* security = settings.child("Security");
    View& back = backButton(page);
    auto& nav = back.add<NextBackButton>(app);
    nav.CurrentPage = &page;
    // May be null when "Security" does not exist. In that case the function returns a few lines
    // below, leaving the page hidden and without a button that opens it.
    nav.PreviousPage = security;
    ui::onClick(back, [&nav] { nav.ToPreviousPage(); });
    page.setActive(false);
    if (!security) return;
    View& open = ui::button(*security, "WalletsBtn", "Wallets and their keys",
                            {0, kContentTop - 260}, {350, 56}, kCard, kInk, 14);
    // Among the entries: under the PIN page and the key pop-up, which cover
    // the page when open (built last, it was drawn over the PIN pad).
    const auto& entries = security->children();
    // With "PinChangePage" at index 5, the button takes index 5, and the PIN page and the key
    // pop-up after it move up by one and still cover it. The loop stops at the match because the
    // move reorders the children being searched. Without a match the button stays last.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->name == "PinChangePage") {
            open.setSiblingIndex(i);
            break;
        }
    // This is a change of page, so both ends are set. The other entries in "Security" use
    // OpenPopUp and set NextPage alone.
    auto& toList = open.add<NextBackButton>(app);
    toList.CurrentPage = security;
    toList.NextPage = &page;
    ui::onClick(open, [&toList] { toList.ToNextPage(); });
}

}  // namespace qv
