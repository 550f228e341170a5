/*
 * Signs the user out, and completes at start a sign-out that was cut short. TempLogout clears the
 * stored state first, since that step alone can still refuse and leave the user signed in. After
 * it, the identity and account in memory are dropped, the server is told, and a scene load
 * replaces the screen.
 */
#include "shell/signout/TempLogoutBtn.h"

#include <exception>
#include <optional>
#include <string>

#include "contacts/store/SaveFriendData.h"
#include "identity/pin/PinEntryState.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/settings/Settings.h"
#include "server_link/ServerCommunication.h"

namespace qv {
namespace {

constexpr int kMainSceneIndex = 1;

// Gives nullopt when the settings cannot be read, so a bad file costs only the push token request
// and not the sign-out.
std::optional<std::string> lastAddress(AppProcess& app) {
    try {
        return Settings::of(app).getSettingData().clientAddress;
    } catch (const std::exception& e) {
        app.log().write(std::string("sign-out: settings file not read: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace

SignOutPieces signOutPieces(AppProcess& app) {
    SignOutPieces pieces;
    // The callbacks hold the process by reference, and files and prefs are plain pointers into it,
    // so the pieces must not outlive it.
    pieces.resetFriendList = [&app] { SaveFriendData::resetFriendList(app); };
    pieces.resetPinPad = [&app] {
        PinEntryState& pad = PinEntryState::of(app);
        pad.ResetPIN1234();
        pad.ResetPINAB();
    };
    pieces.friendFilePath = SaveFriendData::friendFilePath(app);
    pieces.files = &app.files();
    pieces.prefs = &app.prefs();
    return pieces;
}

bool TempLogoutBtn::TempLogout() {
    AppProcess& app = *app_;
    try {
        clearLocalStateForSignOut(signOutPieces(app));
    } catch (const SignOutNotStarted& e) {
        app.log().write(e.what());
        if (ErrorText) {
            ErrorText->text = std::string(kNotStartedText);
            ErrorText->setActive(true);
        }
        return false;
    } catch (const std::exception& e) {
        // Signed out all the same: the pending mark finishes it at the next start.
        app.log().write(std::string("sign-out finishes at the next start: ") + e.what());
    }
    // Reached after a complete clearing and also after one that failed midway.
    forgetUnlockedIdentity(app);
    app.forgetAccount();
    // The old scene's timers would still run before it is replaced at the end
    // of this frame (a reply's delayed step writes the selection keys).
    app.scheduler().dropSceneTasks();

    const std::optional<std::string> address = lastAddress(app);
    if (address && !address->empty()) ServerCommunication::PostClearFcmToken(app, *address);
    const int active = app.scenes().activeScene();
    if (active == kMainSceneIndex) {
        ServerCommunication::CloseSocket(app, std::string(kCloseReason));
        // From scene 1 this loads scene 0, the start scene.
        app.scenes().loadScene(active - 1);
    } else {
        app.scenes().loadScene(active);
    }
    return true;
}

// Exceptions end here as log lines, so a failed attempt does not stop the start.
void finishPendingSignOut(AppProcess& app) {
    try {
        if (completePendingSignOut(app.files(), SaveFriendData::friendFilePath(app), app.prefs()))
            app.log().write("sign-out completed at start");
    } catch (const std::exception& e) {
        app.log().write(std::string("sign-out still pending: ") + e.what());
    }
}

}  // namespace qv
