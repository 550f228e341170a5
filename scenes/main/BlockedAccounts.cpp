// The blocked-accounts panel under "Friends": the server's spam list, and
// unblocking an address typed, pasted (a friend code is cut to its address)
// or taken from a tapped row.
#include "messaging/MessagingState.h"
#include "messaging/spam/SyncBlockedAccount.h"
#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "shell/fps/AnimationControl.h"
#include "shell/navigation/NextBackButton.h"

namespace qv {
namespace {

const Color kButton = theme::kAccent;
const Color kInk = theme::kInk;

}  // namespace

void buildBlockedAccounts(View& friends, AppProcess& app) {
    // The entry among the friend settings, in their style.
    View* entries = friends.child("Entries");
    View& entry = ui::button(entries ? *entries : friends, "BlockedEntry", "",
                             {0, entries ? -180.f : 20.f}, {358, 72}, ui::kWhite, kInk, 16);
    ui::label(entry).setActive(false);
    ui::text(entry, "Title", "Blocked accounts", {-10, 12}, {300, 24}, 17, kInk, TextAlign::Left);
    ui::text(entry, "Hint", "Unblock senders", {-10, -14}, {300, 20}, 13, theme::kMuted,
             TextAlign::Left);
    ui::text(entry, "Chevron", "\u203a", {160, 0}, {20, 30}, 22, theme::kMuted);

    View& panel = ui::page(friends, "BlockedAccountPanel", Color::rgb255(240, 243, 247));
    addScreenAnimation(panel, app);
    panel.setActive(false);
    ui::text(panel, "Title", "Blocked accounts", {0, 360}, {300, 40}, 22, kInk);
    View& back = mainlayout::backButton(panel);
    auto& close = back.add<NextBackButton>(app);
    ui::onClick(back, [&close] { close.unblockButtonClick(); });

    View& templates = ui::node(panel, "Templates");
    templates.setActive(false);
    View& row = ui::button(templates, "BlockedRow", "", {}, {360, 50}, ui::kWhite, kInk, 12);
    row.child("Text")->setActive(false);
    ui::text(row, "Address", "", {}, {340, 30}, 11, kInk);

    // Unblocking by code at the top, the list below it: at the bottom the
    // field lay under the notifications notice and the tab bar.
    View& input = ui::input(panel, "UnblockInput", "Address or friend code", {-50, 296}, {260, 48});
    View& unblock = ui::button(panel, "UnblockBtn", "Unblock", {135, 296}, {100, 48}, kButton);
    View& list = ui::scrollArea(panel, "BlockedAccountList", {0, 10}, {370, 500});
    // Row 0 sits at y = 130 in the list: 15 px under the viewport's top.
    View& rows = ui::node(list.at("Viewport"), "BlockeAccountListPanel", {0, 80}, {370, 320});
    ui::onClick(unblock, [&app, &input] { unblockTyped(app, input); });
    // Hidden until the server has answered: before that the list is unknown.
    View& empty = ui::text(panel, "NoBlockedAccount", "No blocked accounts", {0, 200}, {300, 40},
                           18, theme::kMuted);
    empty.setActive(false);

    ui::onClick(entry, [&panel] { panel.setActive(true); });

    auto& blocked = panel.add<SyncBlockedAccount>(app);
    blocked.rows.maxOrders = 50;
    blocked.rows.orderTypes = {&row};
    blocked.rows.ordersPanel = &rows;
    blocked.UnblockInput = &input;
    blocked.EmptyNote = &empty;
    messagingState(app).blocked = &blocked;
    panel.add<GetBlockedUser>(app);
}

}  // namespace qv
