#pragma once
// The two scenes of the app as code. Build position 0 is the start scene
// (loading, sign-up/sign-in, PIN pad), 1 the main scene.
#include "platform/AppProcess.h"

namespace qv {

inline constexpr int kStartScene = 0;
inline constexpr int kMainScene = 1;

void registerScenes(SceneManager& scenes);

// scenes/start/StartScene.cpp
void buildStartScene(View& sceneRoot, AppProcess& app);

// scenes/main/MainScene.cpp: "Main Camera" (ServerCommunication) and "MainCanvas"
// whose children are, in order, "Message", "Contact", "Wallet", "Settings", the
// bottom bar and the pop-ups of the server connection.
void buildMainScene(View& sceneRoot, AppProcess& app);

// Pages of the main scene, each filled by its own file; called by buildMainScene
// with the page view already made under "MainCanvas".
void buildMessagePage(View& message, AppProcess& app);  // scenes/main/MessagePage.cpp
void buildContactPage(View& contact, AppProcess& app);  // scenes/main/ContactPage.cpp
void buildWriteMessage(
    View& contact,
    AppProcess& app);  // scenes/main/WriteMessage.cpp ("Write Message" under "Contact")
void buildWalletPage(View& wallet, AppProcess& app);  // scenes/main/WalletPage.cpp
// The coin detail and the send flow on the wallet page (scenes/main/WalletSend.cpp).
class WalletCommunication;
void buildWalletSend(View& wallet, WalletCommunication& client, View& templates, AppProcess& app);
// The wallet client's links to the server link and the key store (scenes/main/WalletPage.cpp).
void installWalletLinks(AppProcess& app);
void buildSettingsPage(View& settings, AppProcess& app);  // scenes/main/SettingsPage.cpp
// Parts of the settings page, called by buildSettingsPage.
void buildSecuritySettings(View& settings, AppProcess& app);  // PIN change, private key view
void buildWalletSettings(View& settings, AppProcess& app);    // "Account_Security": the wallets
void buildFriendSettings(View& settings, AppProcess& app);    // "Friends": export, import
void buildBlockedAccounts(View& friends, AppProcess& app);  // "BlockedAccountPanel" under "Friends"
void buildSignOut(View& settings, AppProcess& app);         // "SignOutPopup": confirm, sign out

}  // namespace qv
