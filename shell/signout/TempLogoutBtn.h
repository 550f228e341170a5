#pragma once
// Signing out, on the view of the log-out control. The local state is cleared
// in its order (identity/prefs/SignOutClearing), the account in memory is
// forgotten (AppProcess::forgetAccount), then the message server is asked to
// forget this device's push token for the settings file's address; in the
// main scene the connection is closed with the reason "Sign Out" and the
// start scene is shown, elsewhere the active scene is reloaded.
#include <string_view>

#include "identity/prefs/SignOutClearing.h"
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"

namespace qv {

class TempLogoutBtn : public Cloneable<TempLogoutBtn> {
  public:
    static constexpr std::string_view kCloseReason = "Sign Out";
    static constexpr std::string_view kNotStartedText =
        "Signing out did not start: nothing was changed. Please try again.";

    explicit TempLogoutBtn(AppProcess& app) : app_(&app) {}

    // False when the sign-out could not start (nothing changed, still signed
    // in): ErrorText then shows why.
    bool TempLogout();

    void remap(const ViewMap& map) override { ErrorText = map(ErrorText); }

    View* ErrorText = nullptr;

  private:
    AppProcess* app_;
};

// What the local half clears in this process: its friend table, PIN pad,
// friend file and preferences.
SignOutPieces signOutPieces(AppProcess& app);

// At start, before anything reads the account: finishes a sign-out that was
// cut short. Failures are logged; no account exists while one is pending.
void finishPendingSignOut(AppProcess& app);

}  // namespace qv
