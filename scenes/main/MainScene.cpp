// The main scene: the server connection on "Main Camera", and "MainCanvas"
// with the four pages, the bottom bar that switches them, and the pop-ups of
// the server connection.
#include "identity/prefs/PrefKeys.h"
#include "platform/engine/Ui.h"
#include "push/FirebaseInitializer.h"
#include "push/NotificationManager.h"
#include "scenes/Scenes.h"
#include "scenes/main/MainLayout.h"
#include "server_link/ServerCommunication.h"
#include "shell/fps/AnimationControl.h"
#include "shell/fps/FpsController.h"
#include "shell/fps/ScrollViewController.h"
#include "shell/navigation/NavigateButton.h"
#include "shell/navigation/TabBarBehaviour.h"

namespace qv {
namespace {

using namespace mainlayout;

struct Tab {
    const char* name;
    const char* label;
};
constexpr Tab kTabs[4] = {
    {"MessageTab", "Messages"},
    {"ContactTab", "Friends"},
    {"WalletTab", "Wallet"},
    {"SettingsTab", "Settings"},
};

View& buildBottomBar(View& canvas, TabBarBehaviour& tabBar) {
    View& bar = ui::panel(canvas, "BottomBar", kCard, {0, kTabBarY}, {kScreenW, kTabBarHeight});
    ui::panel(bar, "TopLine", kDivider, {0, kTabBarHeight / 2 - 0.5f}, {kScreenW, 1});
    const float w = kScreenW / 4;
    void (TabBarBehaviour::*open[4])() = {
        &TabBarBehaviour::OpenMessage, &TabBarBehaviour::OpenContact, &TabBarBehaviour::OpenWallet,
        &TabBarBehaviour::OpenSettings};
    for (int i = 0; i < 4; ++i) {
        View& tab = ui::button(bar, kTabs[i].name, kTabs[i].label,
                               {-kScreenW / 2 + w * (static_cast<float>(i) + 0.5f), 6},
                               {w, kTabBarHeight - 12}, ui::kClear, kMuted, 0);
        ui::label(tab).fontSize = 14;
        View& indicator = ui::panel(tab, "Indicator", kAccent, {0, 22}, {28, 4}, 2);
        indicator.setActive(false);
        tabBar.tabs[static_cast<size_t>(i)] = &tab;
        ui::onClick(tab, [&tabBar, fn = open[i]] { (tabBar.*fn)(); });
    }
    return bar;
}

// A centred card on a dimmed screen: title, body and the pop-up's buttons.
View& card(View& popup, const char* title, const char* body, float height = 230) {
    ui::panel(popup, "Dim", kDim, {}, {kScreenW, kScreenH}).raycastTarget = true;
    View& c = ui::panel(popup, "Card", kCard, {}, {320, height}, 18);
    ui::text(c, "Title", title, {0, height / 2 - 40}, {280, 30}, 20, kInk);
    ui::text(c, "Body", body, {0, 8}, {280, 80}, 15, kMuted);
    return c;
}

void buildPopups(View& canvas, AppProcess& app, ServerCommunication& link) {
    // Reconnecting: a quiet pill above the bottom bar; the app stays usable.
    View& connecting =
        ui::panel(canvas, "SocketConnectionFailPopup", Color::rgb255(52, 58, 70, 235),
                  {0, kContentBottom + 30}, {250, 36}, 18);
    connecting.raycastTarget = false;
    ui::text(connecting, "Text", "Connecting to the server\u2026", {}, {240, 36}, 14, ui::kWhite);
    connecting.setActive(false);
    link.SocketConnectionFailPopup = &connecting;

    View& network = ui::popup(canvas, "NetworkFailPopup");
    addScreenAnimation(network, app);
    View& networkCard = card(network, "No network",
                             "Quorvel cannot reach the network. It reconnects by itself "
                             "as soon as the network is back.");
    View& networkOk = ui::button(networkCard, "OkBtn", "OK", {0, -80}, {240, 48}, kAccent);
    ui::onClick(networkOk, [&link] { link.destroyNetworkFailPopup(); });
    link.NetworkFailPopup = &network;

    View& update = ui::popup(canvas, "UpdatePopup");
    addScreenAnimation(update, app);
    View& updateCard = card(update, "Update available",
                            "A new version of Quorvel is available. Update to keep "
                            "your notes flowing.");
    View& later = ui::button(updateCard, "LaterBtn", "Later", {-64, -80}, {116, 48},
                             Color::rgb255(232, 236, 242), kInk);
    auto& closeUpdate = later.add<NavigateButton>(app);
    closeUpdate.CurrentPage = &update;
    ui::onClick(later, [&closeUpdate] { closeUpdate.PopUpClose(); });
    View& doUpdate = ui::button(updateCard, "UpdateBtn", "Update", {64, -80}, {116, 48}, kAccent);
    ui::onClick(doUpdate, [&app, &update] {
        if (app.urlOpener) app.urlOpener->open(app.config.storePageUrl);
        update.setActive(false);
    });
    link.UpdatePopup = &update;

    View& unavailable = ui::popup(canvas, "unavailablePopup");
    addScreenAnimation(unavailable, app);
    View& unavailableCard = card(unavailable, "Under maintenance",
                                 "The message server is being serviced. Please come back "
                                 "a little later.");
    View& quit = ui::button(unavailableCard, "QuitBtn", "Quit", {0, -80}, {240, 48}, kAccent);
    ui::onClick(quit, [&link] { link.quitApplication(); });
    link.unavailablePopup = &unavailable;

    // A server answer over the frame limit: said once, and no new link until
    // the user asks for one, since the same request would fail the same way.
    View& tooLarge = ui::popup(canvas, "TooLargePopup");
    addScreenAnimation(tooLarge, app);
    View& tooLargeCard = card(tooLarge, "Answer too large",
                              "The server sent more than Quorvel can receive at once, so "
                              "it stopped asking. Some notes may not be shown yet.");
    View& retry =
        ui::button(tooLargeCard, "TryAgainBtn", "Try again", {0, -80}, {240, 48}, kAccent);
    ui::onClick(retry, [&link] { link.retryAfterTooLarge(); });
    link.TooLargePopup = &tooLarge;

    // Shown with a new connection until dismissed with OK, once for good.
    // It sits just above the tab bar, below the reading screen's buttons.
    View& push =
        ui::panel(canvas, "AndroidPushAlert", kCard, {0, kContentBottom + 42}, {350, 72}, 16);
    ui::panel(push, "Accent", kAccent, {-167, 0}, {6, 52}, 3);
    ui::text(push, "Text",
             "Notifications tell you when a new note is waiting. "
             "You can turn them off in Settings.",
             {-28, 0}, {248, 60}, 13, kInk, TextAlign::Left);
    View& pushOk = ui::button(push, "OkBtn", "OK", {138, 0}, {56, 36}, kAccent, ui::kWhite, 10);
    ui::label(pushOk).fontSize = 15;
    ui::onClick(pushOk, [&push, &app] {
        push.setActive(false);
        app.prefs().SetInt(prefkeys::PushAlertDismissed, 1);
    });
    push.setActive(false);
    link.AndroidPushAlert = &push;
}

}  // namespace

void buildMainScene(View& sceneRoot, AppProcess& app) {
    // The frame-rate policy first, so its start precedes every flag; then the
    // connection: page builders reach it through ServerCommunication::current.
    View& camera = ui::node(sceneRoot, "Main Camera");
    camera.add<FpsController>(app);
    auto& link = camera.add<ServerCommunication>(app);
    camera.add<FirebaseInitializer>(app);

    View& canvas = ui::node(sceneRoot, "MainCanvas", {}, {kScreenW, kScreenH});
    View& message = ui::page(canvas, "Message", kPageBackground);
    View& contact = ui::page(canvas, "Contact", kPageBackground);
    View& wallet = ui::page(canvas, "Wallet", kPageBackground);
    View& settings = ui::page(canvas, "Settings", kPageBackground);
    // The inbox on screen: what a notification announced is visible now.
    message.add<NotificationManager>(app);

    auto& tabBar = canvas.add<TabBarBehaviour>();
    tabBar.MessagePage = &message;
    tabBar.ContactPage = &contact;
    tabBar.WalletPage = &wallet;
    tabBar.SettingsPage = &settings;
    buildBottomBar(canvas, tabBar);
    buildPopups(canvas, app, link);

    buildMessagePage(message, app);
    buildContactPage(contact, app);
    buildWalletPage(wallet, app);
    buildSettingsPage(settings, app);

    // Every scroll area counts itself into the frame rate while it moves.
    sceneRoot.forEach([&app](View& v) {
        if (v.kind == ViewKind::Scroll && !v.get<ScrollViewController>())
            v.add<ScrollViewController>(app);
    });

    // The inbox is the first page; the others wake when their tab is tapped.
    tabBar.OpenMessage();
}

}  // namespace qv
