#include "shell/fps/FpsController.h"

#include <string>

#include "identity/prefs/PrefKeys.h"

namespace qv {

void FpsController::policyStart(AppProcess& app) {
    // Memory of the scene that went away is returned by the main loop between
    // frames; nothing to collect here.
    FrameRateFlags& f = app.fps;
    f.IsPlayingAnimation = false;
    f.IsBurning = false;
    f.IsQROn = false;
    f.IsInfiniteScroll = false;
    f.IsScroll = false;
    app.loop().vSyncCount = 1;
    app.loop().targetFrameRate = kTargetFrameRate;
    // Never set turns on; off is the user's choice and stays. A store that
    // cannot write now leaves it never set, to be tried at the next start.
    try {
        prefkeys::firstUseSwitch(app.prefs(), prefkeys::Vibration);
    } catch (const StorageError& e) {
        app.log().write(std::string("Vibration switch not saved: ") + e.what());
    }
}

int FpsController::frameInterval(FrameRateFlags& flags, const InputState& input) {
    flags.IsScroll = flags.FpsInteger > 0;
    bool idle =
        !input.keyboardVisible && !input.pointerHeld && input.touchCount == 0 && !flags.anyRaised();
    return idle ? kIdleFrameInterval : 1;
}

void FpsController::awake() {
    policyStart(app_);
}

void FpsController::update(float) {
    app_.loop().renderFrameInterval = frameInterval(app_.fps, app_.input);
}

}  // namespace qv
