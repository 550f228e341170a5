// The wallet page: the wallet main list with renaming, the information and
// import screens, and the wallet pop-up; the wallet server client sits on the
// page itself, so the pop-up is its child "WalletPopUp".
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "scenes/main/BackButton.h"
#include "scenes/main/MainLayout.h"
#include "server_link/Functions.h"
#include "server_link/Global.h"
#include "shell/decorations/UrlButtonControl.h"
#include "shell/navigation/NextBackButton.h"
#include "wallet/SendScreens.h"
#include "wallet/Swipe.h"
#include "wallet/WalletCommunication.h"
#include "wallet/WalletGame.h"
#include "wallet/WalletListScreens.h"
#include "wallet/WalletPictures.h"

namespace qv {
namespace {

using namespace mainlayout;

constexpr const char* kGameUrl = "https://quorvel.example/game";

View& buildWalletRow(View& parent) {
    View& row = ui::panel(parent, "WalletRow", kCard, {}, {358, 54}, 14);
    // Left to right: name and balance, edit and information, the points,
    // the chevron that opens the wallet; none of them overlaps another.
    View& bg = ui::node(row, "wallet_bg", {-40, 0}, {270, 54});
    View& field = ui::input(bg, "WalletNameInputField", "", {-55, 10}, {160, 26});
    field.characterLimit = 20;
    ui::text(bg, "Balance", "", {-55, -13}, {160, 20}, 13, kMuted, TextAlign::Left);
    ui::button(bg, "EditBtn", "Edit", {52, 10}, {46, 24}, kPageBackground, kAccent, 10);
    ui::button(bg, "SaveBtn", "Save", {52, 10}, {46, 24}, kAccent, ui::kWhite, 10);
    ui::button(bg, "CancelBtn", "Cancel", {52, -14}, {46, 22}, kPageBackground, kMuted, 10);
    ui::button(bg, "InfoBtn", "i", {91, 10}, {24, 24}, kPageBackground, kAccent, 12);
    // A large balance takes a second line: " ZP" wraps below the number.
    View& points = ui::node(row, "points", {109, 0}, {88, 54});
    ui::text(points, "Zanthe point", "", {0, 0}, {88, 44}, 15, kInk, TextAlign::Right);
    ui::button(row, "OpenBtn", "\u203a", {164, 0}, {20, 40}, ui::kClear, kMuted, 0);
    row.setActive(false);
    return row;
}

View& subPage(View& wallet, const char* name, const char* title, View& mainView, AppProcess& app) {
    View& page = ui::page(wallet, name, kPageBackground);
    page.size = {kScreenW, kScreenH};
    View& back = backButton(page);
    auto& nav = back.add<NextBackButton>(app);
    nav.CurrentPage = &page;
    nav.PreviousPage = &mainView;
    ui::onClick(back, [&nav] { nav.ToPreviousPage(); });
    ui::text(page, "title", title, {-5, kTitleY}, {250, 40}, 24, kInk, TextAlign::Left);
    page.setActive(false);
    return page;
}

void buildInfo(View& wallet, View& mainView, AppProcess& app) {
    View& page = subPage(wallet, "Walletinfo", "", mainView, app);
    ui::text(page, "Caption", "Address + public key", {0, kContentTop - 30}, {340, 24}, 14, kMuted);
    View& box = ui::panel(page, "KeyBox", kCard, {0, kContentTop - 120}, {340, 140}, 14);
    View& key = ui::text(box, "walletKey", "", {}, {320, 130}, 15, kInk);
    key.multiline = true;
    auto& info = page.add<InfoWallet>(app);
    info.walletKey = &key;
    info.title = &page.at("title");
    View& copy = ui::button(page, "CopyBtn", "Copy", {0, kContentTop - 230}, {200, 48}, kAccent);
    ui::onClick(copy, [&info] { info.CopyKey(); });
}

void buildImport(View& wallet, View& mainView, makeWallet& list, AppProcess& app) {
    View& page = subPage(wallet, "ImportWallet", "Import wallet", mainView, app);
    View& field = ui::input(page, "PrivateKeyInput", "64-digit private key", {0, kContentTop - 60},
                            {340, 80});
    field.multiline = true;
    View& counter = ui::text(page, "ShowPrivateKeyByte", "Bytes : 0/64", {0, kContentTop - 115},
                             {340, 20}, 13, kMuted, TextAlign::Right);
    View& error = ui::text(page, "ErrorMsg", "", {0, kContentTop - 140}, {340, 20}, 13,
                           Color::rgb255(200, 60, 60));
    auto& import = page.add<importWallet>(app);
    import.PrivateKeyInput = &field;
    import.ShowPrivateKeyByte = &counter;
    import.ErrorMsg = &error;
    import.list = &list;
    import.onImported = [&page, &mainView ] { page.setActive(false);
    mainView.setActive(true);
};
field.onValueChanged.push_back([&import](const std::string&) { import.ByteChecker(); });
View& go = ui::button(page, "ImportBtn", "Import", {0, kContentTop - 200}, {320, 52}, kAccent);
ui::onClick(go, [&import] { import.SignIn(); });
}  // namespace

View& card(View& content, const char* name, float x, const char* title, const char* hint) {
    View& c = ui::panel(content, name, kCard, {x, 0}, {358, 90}, 14);
    c.raycastTarget = false;  // a drag on a card moves the pager
    ui::text(c, "Title", title, {-30, 16}, {278, 26}, 17, kInk, TextAlign::Left);
    ui::text(c, "Hint", hint, {-30, -14}, {278, 22}, 13, kMuted, TextAlign::Left);
    return c;
}

// The page header: the picture and title read "Wallet" or "Game" after the
// page the pager below is heading for, swapped by the header's animation.
View& buildHeader(View& wallet, AppProcess& app) {
    View& header = ui::node(wallet, "WalletGame", {0, kTitleY}, {kScreenW, 44});
    View& picture = ui::image(header, "WalletImageHolder", {-161, 0}, {34, 34});
    View& title =
        ui::text(header, "Title", "Wallet", {-24, 0}, {230, 40}, 26, kInk, TextAlign::Left);
    auto& game = header.add<WalletGame>(app);
    game.WalletImage = walletPicture(kAccent);
    game.GameImage = gamePicture(kAccent);
    game.WalletImageHolder = &picture;
    game.WalletText = &title;
    picture.image = game.WalletImage;
    return header;
}

// Two pages across the top of the wallet list: the wallets, and the points
// game on the web; a drag turns the page.
void buildPager(View& mainView, View& header, AppProcess& app) {
    View& pages = ui::scrollArea(mainView, "Pages", {0, kContentTop - 55}, {358, 90}, false);
    View& content = ui::node(pages.at("Viewport"), "Content", {}, {716, 90});
    card(content, "WalletCard", -179, "Zanthe point", "Your wallets. Swipe for the game.");
    View& gameCard = card(content, "GameCard", 179, "Points game", "Play for points on the web.");
    View& play =
        ui::button(gameCard, "PlayBtn", "Play", {135, 0}, {64, 36}, kAccent, ui::kWhite, 18);
    auto& link = play.add<UrlButtonControl>(app);
    ui::onClick(play, [&link] { link.OpenLottoUrl(kGameUrl); });

    auto& pager = pages.add<swipe>();
    pager.scrollbar = &pages;
    pager.Content = &content;
    auto& game = *header.get<WalletGame>();
    Animator& flip = header.addAnimator(0.3f);
    flip.addEvent(0, [&game] { game.OnAnimationStart(); });
    flip.addEvent(0, [&game, &pager] {
        if ((pager.toIndex == 1) != (game.WalletText->text == "Game")) game.ChangeImageText();
    });
    flip.addEvent(0.3f, [&game] { game.OnAnimationEnd(); });
    pager.onTargetPage = [&flip](int) { flip.rewind(); };
}

void buildWalletPopUp(View& wallet) {
    // Last, so that it lies over every screen of the page.
    View& popUp = ui::popup(wallet, "WalletPopUp");
    ui::panel(popUp, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& box = ui::panel(popUp, "Box", kCard, {}, {320, 200}, 20);
    // WalletPopUp writes its text into the pop-up's child "Content", over the box.
    ui::text(popUp, "Content", "", {0, 30}, {290, 100}, 16, kInk).multiline = true;
    View& ok = ui::button(box, "OkBtn", "OK", {0, -60}, {120, 44}, kAccent);
    // After a send's result the flow closes back to the coin detail.
    ui::onClick(ok, [&popUp, &wallet] {
        popUp.setActive(false);
        View* pin = wallet.child("WalletPin");
        if (!pin || !pin->activeSelf()) return;
        for (const char* page : {"WalletPin", "SendToContact", "SendAmount"})
            if (View* v = wallet.child(page)) v->setActive(false);
        if (View* detail = wallet.child("Coindetail"))
            if (auto* coin = detail->get<CoinDetail>(); coin && detail->activeSelf())
                coin->reload();
    });
}

}  // namespace qv

// The wallet's view of the server link: the wallet time offset and the push token.
void installWalletLinks(AppProcess& app) {
    app.state<WalletLinks>() = {[&app] {
                                    return Functions::getWalletTransactionTimestampOffset(
                                        app.state<Global>().serverClientLatency);
                                },
                                [&app] { return app.state<Global>().currentFcmToken(); }};
    WalletCommunication::installKeyStoreLink(app);
}

void buildWalletPage(View& wallet, AppProcess& app) {
    installWalletLinks(app);
    View& header = buildHeader(wallet, app);

    View& mainView = ui::node(wallet, "WalletMain", {}, {kScreenW, kScreenH});
    buildPager(mainView, header, app);
    const float top = kContentTop - 110, height = top - kContentBottom - 70;
    View& scroll = ui::scrollArea(mainView, "Scroll View", {0, top - height / 2}, {374, height});
    View& content =
        ui::node(scroll.at("Viewport"), "Content", {0, height / 2 - 30 - 130}, {374, height});
    View& templates = ui::node(wallet, "Templates");
    templates.setActive(false);
    View& rowTemplate = buildWalletRow(templates);
    View& add = ui::button(mainView, "AddWalletBtn", "Import wallet", {0, kContentBottom + 35},
                           {320, 50}, kAccent);

    // Shown: a balance sweep over every wallet, then their push registrations.
    auto& client = wallet.add<WalletCommunication>(app);
    client.Content = &content;
    auto& list = mainView.add<makeWallet>(app);
    list.rows.orderTypes = {&rowTemplate};
    list.rows.ordersPanel = &content;
    // Every row has its view: the balances address rows by slot.
    list.rows.maxOrders = 11;
    list.rows.marginRows = 11;

    buildInfo(wallet, mainView, app);
    list.infoWallet = wallet.child("Walletinfo");
    buildImport(wallet, mainView, list, app);
    auto& toImport = add.add<NextBackButton>(app);
    toImport.CurrentPage = &mainView;
    toImport.NextPage = wallet.child("ImportWallet");
    ui::onClick(add, [&toImport] { toImport.ToNextPage(); });
    buildWalletSend(wallet, client, templates, app);
    list.Coindetail = wallet.child("Coindetail");
    buildWalletPopUp(wallet);
}

}  // namespace qv
