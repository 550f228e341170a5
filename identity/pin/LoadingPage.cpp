/*
 * Keeps app_.fps.IsPlayingAnimation true from the start point of the loading clip to its end,
 * whether or not an account exists.
 */
#include "identity/pin/LoadingPage.h"

#include "identity/prefs/PrefKeys.h"
#include "platform/AppProcess.h"

namespace qv {

void LoadingPage::StartLoadingAnimation() {
    if (prefkeys::hasAccount(app_.prefs()) && PinForAutoLogin) PinForAutoLogin->setActive(true);
    app_.fps.IsPlayingAnimation = true;
}

void LoadingPage::LoadingAnimationDone() {
    if (LoadingCanvas) LoadingCanvas->setActive(false);
    app_.fps.IsPlayingAnimation = false;
}

}  // namespace qv
