/*
 * Delays a single callback that empties both PIN entries before it loads the scene one index after
 * the active one.
 */
#include "identity/pin/WaitTwo.h"

#include "identity/pin/PinEntryState.h"
#include "platform/AppProcess.h"

namespace qv {

void waitTwo(AppProcess& app) {
    app.scheduler().after(kWaitTwoMs, [&app] {
        PinEntryState& s = PinEntryState::of(app);
        s.ResetPIN1234();
        s.ResetPINAB();
        app.scenes().loadScene(app.scenes().activeScene() + 1);
    });
}

}  // namespace qv
