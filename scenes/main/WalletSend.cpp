// The coin detail screen and the send flow of the wallet page: amount with
// its keypad, receiver (friends or a typed address), confirmation, then the
// PIN pad in wallet mode, the loading view and the client's result pop-up.
#include "contacts/list/FriendOrder.h"
#include "identity/pin/PinNumberView.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "scenes/main/MainLayout.h"
#include "scenes/start/PinPadLayout.h"
#include "scenes/start/StartTheme.h"
#include "wallet/HistoryList.h"
#include "wallet/SendScreens.h"
#include "wallet/WalletCommunication.h"

namespace qv {
namespace {

using namespace mainlayout;

// Ten views less two rows of lead leave eight rows, and 8 * 66 = 528, so the history viewport may
// be at most 528 high. A smaller value lowers that limit.
constexpr float kHistoryRowHeight = 66;
// Under the incoming and outgoing amount colours: 7.3:1 and 5.1:1.
const Color kAmountPill = Color::rgb255(18, 22, 30);

// The common frame of the four screens in this flow. Back simply hides the screen, which works
// because the screens are stacked: the one it was opened from is still active underneath. Each
// starts hidden.
View& screen(View& wallet, const char* name, const char* title) {
    View& page = ui::page(wallet, name, kPageBackground);
    page.size = {kScreenW, kScreenH};
    View& back = backButton(page);
    ui::onClick(back, [&page] { page.setActive(false); });
    ui::text(page, "title", title, {-5, kTitleY}, {250, 40}, 24, kInk, TextAlign::Left);
    page.setActive(false);
    return page;
}

// Builds the history screen and shares its views with the client: the balance text and the history
// content are handed to it here. CoinDetail's SendAmountPage stays unset until buildWalletSend
// fills it in, so the send button depends on that later step.
View& buildCoinDetail(View& wallet, WalletCommunication& client, AppProcess& app) {
    View& page = screen(wallet, "Coindetail", "");
    View& coin = ui::text(page, "coinName", "Zanthe", {0, kContentTop - 20}, {300, 26}, 18, kMuted);
    View& balance =
        ui::text(page, "TransferDetailBalance", "", {0, kContentTop - 60}, {340, 44}, 32, kInk);
    client.TransferDetailBalance = &balance;
    auto& detail = page.add<CoinDetail>(app);
    detail.coinName = &coin;
    View& send = ui::button(page, "sendBtn", "Send", {-85, kContentTop - 120}, {160, 46}, kAccent);
    ui::onClick(send, [&detail] { detail.goToSendAmountPage(); });
    View& reload =
        ui::button(page, "ReloadBtn", "Reload", {85, kContentTop - 120}, {160, 46}, kCard, kAccent);
    ui::onClick(reload, [&detail] { detail.reload(); });

    // The history: ten row views however long it grows.
    const float top = kContentTop - 150, height = top - kContentBottom;
    View& scroll = ui::scrollArea(page, "History", {0, top - height / 2}, {374, height});
    View& content = ui::node(scroll.at("Viewport"), "Content", {}, {374, 0});
    // Ten views cover the viewport only while it is at most eight rows high
    // (two rows of lead above), hence the row height.
    View& proto =
        ui::button(content, "ItemPrototype", "", {}, {358, kHistoryRowHeight}, kCard, kInk, 12);
    ui::label(proto).setActive(false);
    // The two arrows occupy the same spot, so a row is readable with just one of them on.
    View& picture = ui::node(proto, "RGimage", {-155, 0}, {30, 30});
    ui::text(picture, "coinDeposit", "↓", {}, {30, 30}, 18, kInk);
    ui::text(picture, "coinWithdrawal", "↑", {}, {30, 30}, 18, kInk);
    // Two lines, for a party shown by its address.
    ui::text(proto, "SendToText", "", {-37, 10}, {196, 36}, 14, kInk, TextAlign::Left);
    ui::text(proto, "DateText", "", {-37, -19}, {196, 18}, 12, kMuted, TextAlign::Left);
    // The amount colours read on a dark pill, not on the white card.
    View& pill = ui::panel(proto, "AmountPill", kAmountPill, {117, 0}, {104, 30}, 15);
    // Lets a tap on the amount go through to the row's button.
    pill.raycastTarget = false;
    ui::text(pill, "AmountText", "", {}, {96, 24}, 15, kInk);
    // Item is added before the view is handed over as itemPrototype, so the prototype is complete
    // by then. It is hidden because it is a pattern and not an entry of the history.
    proto.add<Item>(app);
    proto.setActive(false);
    auto& list = content.add<InfiniteScroll>(app);
    list.itemPrototype = &proto;
    auto& limited = content.add<ItemControllerLimited>(app);
    limited.srPanel = &scroll;
    // Despite the field's name, both receive the content node that carries the InfiniteScroll
    // component, not the component itself. CoinDetail and the client must point at the same node.
    detail.InfiniteScroll = &content;
    client.InfiniteScroll = &content;
    // The client reports the number of history items and the limit is stored before the set-up
    // call, so that the set-up sees the new count and not the previous one. The captured component
    // lives on the content node, so the callback must not outlive that node.
    client.onHistoryPage = [&limited](std::size_t n) {
        limited.max = static_cast<int>(n);
        limited.OnPostSetupItems();
    };
    return page;
}

// Builds five captions with their values in one loop. The texts start empty and are handed to
// TransferDetail, which is found through the page.
void buildTransferDetail(View& wallet, AppProcess& app) {
    View& page = screen(wallet, "Transfer detail", "Transfer detail");
    auto& detail = page.add<TransferDetail>(app);
    // The position ties everything together: fields, captions and the assignments after the loop
    // use the same index, and index 3 gets the pill. Inserting a field means changing all of them.
    const char* fields[5] = {"coinNameText", "typeText", "tradertext", "amountText", "dateText"};
    const char* captions[5] = {"Coin", "Type", "From / to", "Amount", "Date"};
    View* views[5] = {};
    for (int i = 0; i < 5; ++i) {
        // Captions are 78 apart. For i = 0 the caption is centred at kContentTop - 20 and its
        // value at kContentTop - 54, ending at kContentTop - 76; the next caption starts at
        // kContentTop - 88.
        const float y = kContentTop - 20 - 78 * static_cast<float>(i);
        ui::text(page, std::string(fields[i]) + "Caption", captions[i], {0, y}, {340, 20}, 13,
                 kMuted, TextAlign::Left);
        if (i == 3) {  // on a pill, as in the rows; white for the types without a colour
            // Centred at -70 with a width of 200, the pill begins at -170, in line with the left
            // edge of the 340-wide texts.
            View& pill = ui::panel(page, "AmountPill", kAmountPill, {-70, y - 34}, {200, 46}, 23);
            views[i] = &ui::text(pill, fields[i], "", {}, {190, 40}, 26, ui::kWhite);
            continue;
        }
        // Two lines: a party shown by its address wraps.
        views[i] =
            &ui::text(page, fields[i], "", {0, y - 34}, {340, 44}, 16, kInk, TextAlign::Left);
    }
    detail.coinNameText = views[0];
    detail.typeText = views[1];
    detail.tradertext = views[2];
    detail.amountText = views[3];
    detail.dateText = views[4];
}

// Builds the amount screen. The balance text is shared by the client and SendAmount, and the input
// changes through the keypad's calls to setAmountFromUser.
View& buildSendAmount(View& wallet, WalletCommunication& client, AppProcess& app) {
    View& page = screen(wallet, "SendAmount", "Amount");
    View& coin =
        ui::text(page, "coinNameText", "Zanthe", {0, kContentTop - 20}, {300, 24}, 16, kMuted);
    View& balance =
        ui::text(page, "SendAmountBalance", "", {0, kContentTop - 50}, {300, 24}, 16, kMuted);
    client.SendAmountBalance = &balance;
    View& field = ui::input(page, "amountInput", "0", {0, kContentTop - 110}, {340, 56});
    field.readOnly = true;  // the keypad writes it
    auto& amount = page.add<SendAmount>(app);
    amount.amountInput = &field;
    amount.coinNameText = &coin;
    amount.balanceText = &balance;
    View& keypad = ui::node(page, "Keypad", {0, -80}, {330, 320});
    // Listed row by row, three to a row. The empty string leaves a gap to the left of "0", and
    // "11" is the code passed on for the erase key, which is drawn with a symbol instead of its
    // code.
    const char* keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "11"};
    for (int i = 0; i < 12; ++i) {
        if (!*keys[i]) continue;
        // The column is i % 3 and the row is i / 3 in whole numbers. For "0", i = 10 gives column
        // 1 and row 3, so x = 0 and y = 120 - 240 = -120.
        const float x = -110.f + 110.f * static_cast<float>(i % 3);
        const float y = 120.f - 80.f * static_cast<float>(i / 3);
        // The handler captures this string by value, because the loop's variable is gone by the
        // time a key is pressed.
        const std::string key = keys[i];
        View& b = ui::button(keypad, key, key == "11" ? "\u232b" : key, {x, y}, {100, 70}, kCard,
                             kInk, 14);
        ui::onClick(b, [&amount, key] { amount.setAmountFromUser(key); });
    }
    View& send = ui::button(page, "sendBtn", "Next", {0, kContentBottom + 40}, {320, 52}, kAccent);
    // SendAmount gets the button and, as SendToText, the button's own label, so that it can act on
    // both. Hiding the label, as the tabs do, would hide the text it holds.
    amount.sendBtn = &send;
    amount.SendToText = &ui::label(send);
    ui::onClick(send, [&amount] { amount.turnOnSendToContact(); });
    return page;
}

// The caption is a child text named after the label itself, "Contacts" or "Address", so changing
// the wording also changes the name of that view.
View& tab(View& parent, const char* name, const char* label, float x) {
    View& t = ui::button(parent, name, "", {x, 0}, {170, 40}, kAccent, ui::kWhite, 12);
    ui::label(t).setActive(false);
    ui::text(t, label, label, {}, {170, 40}, 16, ui::kWhite);
    return t;
}

// Builds the template for a friend in the receiver list, inactive until it is used. The caller
// puts it in orderTypes.
View& buildFriendRow(View& parent, AppProcess& app) {
    View& row = ui::button(parent, "SendFriendRow", "", {}, {358, 54}, kCard, kInk, 14);
    ui::label(row).setActive(false);
    ui::panel(row, "TagImg", kAccent, {-150, 0}, {34, 34}, 17).raycastTarget = false;
    ui::text(row, "NickName", "", {10, 0}, {260, 28}, 17, kInk, TextAlign::Left);
    // These two texts are present in the row but switched off, so they can hold values without
    // being drawn.
    for (const char* hidden : {"Address", "Tag"})
        ui::text(row, hidden, "", {}, {1, 1}).setActive(false);
    row.add<FriendOrder>().app = &app;
    row.setActive(false);
    return row;
}

// Builds both ways of choosing a receiver on one screen, with one SendToContact component behind
// them. Neither panel is hidden here although they overlap; which one shows is left to the
// component, driven by the tabs.
View& buildSendToContact(View& wallet, View& templates, AppProcess& app) {
    View& page = screen(wallet, "SendToContact", "Send to");
    View& bg = ui::node(page, "wallet_bg2", {}, {kScreenW, kScreenH});
    View& tabs = ui::node(bg, "Tabs", {0, kContentTop - 20}, {350, 40});
    View& contactTab = tab(tabs, "ContactsTab", "Contacts", -88);
    View& addressTab = tab(tabs, "AddressTab", "Address", 88);
    auto& to = page.add<SendToContact>(app);
    to.contactToggle = &contactTab;
    to.addressToggle = &addressTab;
    // The strings are what tells the component which tab was pressed, so they must match what
    // onToggleClick expects and are separate from the captions.
    ui::onClick(contactTab, [&to] { to.onToggleClick("contact"); });
    ui::onClick(addressTab, [&to] { to.onToggleClick("address"); });

    const float top = kContentTop - 50, height = top - kContentBottom;
    View& list = ui::scrollArea(bg, "Contacts", {0, top - height / 2}, {374, height});
    View& rows = ui::node(list.at("Viewport"), "Panel For Friend List", {0, height / 2 - 30 - 130},
                          {374, height});
    to.contactPanel = &list;
    to.rows.ordersPanel = &rows;
    to.rows.orderTypes = {&buildFriendRow(templates, app)};
    to.rows.maxOrders = 50;

    View& addressPage = ui::node(bg, "AddressPanel", {}, {kScreenW, kScreenH});
    to.addressPanel = &addressPage;
    View& field =
        ui::input(addressPage, "addressInput", "Address", {0, kContentTop - 90}, {340, 70});
    field.multiline = true;
    to.addressInput = &field;
    // Runs on every change of the field, while the Next button below calls onClickSendBtn, so
    // checking during typing and acting on the address are separate steps.
    field.onValueChanged.push_back([&to](const std::string&) { to.onAddressChanging(); });
    View& error = ui::text(addressPage, "errorMsg", "", {0, kContentTop - 140}, {340, 22}, 14,
                           Color::rgb255(200, 60, 60));
    to.errorMsg = &error;
    View& send =
        ui::button(addressPage, "SendBtn", "Next", {0, kContentTop - 190}, {320, 50}, kAccent);
    ui::onClick(send, [&to] { to.onClickSendBtn(); });
    return page;
}

}  // namespace

// Builds the whole flow and joins its steps: detail, amount, receiver, confirmation, PIN, loading.
// The build order is also the stacking order, so later steps lie over earlier ones. The names
// "Coindetail", "SendToContact", "SendAmount" and "WalletPin" are looked up by the result pop-up's
// OK button, which closes the send screens.
void buildWalletSend(View& wallet, WalletCommunication& client, View& templates, AppProcess& app) {
    View& detail = buildCoinDetail(wallet, client, app);
    // Filled in afterwards because the amount screen does not exist while the detail screen is
    // being built. The next line reads the pointer back.
    detail.get<CoinDetail>()->SendAmountPage = &buildSendAmount(wallet, client, app);
    View& amountPage = *detail.get<CoinDetail>()->SendAmountPage;
    View& toPage = buildSendToContact(wallet, templates, app);
    buildTransferDetail(wallet, app);
    amountPage.get<SendAmount>()->SendToContact = &toPage;

    View& confirm = ui::popup(wallet, "SendConfirmPopup");
    ui::panel(confirm, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& card = ui::panel(confirm, "Card", kCard, {0, 0}, {340, 300}, 18);
    ui::text(card, "Question", "Send", {0, 110}, {300, 24}, 16, kMuted);
    auto& popup = confirm.add<SendConfirmPopup>(app);
    // These texts and the buttons below are children of the pop-up, not of the card. They are
    // built after the card and so lie over it, and their positions match because the card is
    // centred at zero.
    popup.SendAmount = &ui::text(confirm, "SendAmount", "", {0, 70}, {300, 36}, 26, kInk);
    popup.SendTo = &ui::text(confirm, "SendTo", "", {0, 20}, {300, 50}, 15, kInk);
    popup.SendTo->multiline = true;
    // The very field that the keypad fills, so the confirmation works from the amount entered and
    // not from a second copy.
    popup.amountInput = amountPage.find("amountInput");
    // Going back skips the receiver: hiding that screen uncovers the amount screen, still active
    // beneath, and SendAmount then refreshes itself from the amount entered.
    popup.onBack = [&toPage, &amountPage] {
        toPage.setActive(false);
        amountPage.get<SendAmount>()->updateAmountFromUser();
    };
    View& back =
        ui::button(confirm, "BackBtn", "Back", {-80, -100}, {140, 46}, kPageBackground, kAccent);
    ui::onClick(back, [&popup] { popup.onClickBackBtn(); });
    View& ok = ui::button(confirm, "ConfirmBtn", "Confirm", {80, -100}, {140, 46}, kAccent);
    toPage.get<SendToContact>()->SendConfirmPopup = &confirm;

    // The PIN pad in wallet mode: a right PIN shows the loading view and
    // sends through the client on the wallet page.
    View& pinPage = ui::page(wallet, "WalletPin", starttheme::kBackground);
    pinPage.size = {kScreenW, kScreenH};
    // The pad asks for the PIN itself; the header says what it is for.
    pinpadlayout::header(pinPage, "Confirm the transfer", "The points leave when the PIN is right");
    View& pinBack = pinpadlayout::backButton(pinPage);
    // The confirmation was already hidden when the pad opened, so leaving the pad shows the
    // receiver screen again.
    ui::onClick(pinBack, [&pinPage] { pinPage.setActive(false); });
    pinpadlayout::PadViews views = pinpadlayout::build(pinPage, "PinPad");
    // Built after the PIN page so that it covers the pad, and its dim layer takes the touches
    // while it is up. The pad and the client are both given this one view.
    View& loading = ui::popup(wallet, "loading");
    ui::panel(loading, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    ui::text(loading, "Text", "Sending\u2026", {}, {300, 40}, 20, ui::kWhite);
    auto& pad = views.pad->add<PinNumberView>(app);
    pad.EnterVerifyPin = views.prompt;
    pad.dots = views.dots;
    pad.isWallet = true;
    pad.loadingPopup = &loading;
    // Receives the whole wallet page, which carries the client, and not its child that is named
    // "WalletMain".
    pad.WalletMain = &wallet;
    pinpadlayout::bindKeys(views, pad);
    pinPage.setActive(false);
    client.loading = &loading;
    // Confirm does not send anything itself: it swaps the question for the PIN page, and the
    // transfer waits for the PIN.
    ui::onClick(ok, [&confirm, &pinPage] {
        confirm.setActive(false);
        pinPage.setActive(true);
    });
}

}  // namespace qv
