/*
 * Picks a slogan for the label and, on a loading screen, schedules the move to the next scene.
 */
#include "shell/decorations/TextChanger.h"

#include <string>

#include "identity/pin/PinEntryState.h"
#include "platform/AppProcess.h"

namespace qv {

TextChanger::TextChanger(AppProcess& app) : app_(app), random_(std::random_device{}()) {}

void TextChanger::onEnable() {
    std::uniform_int_distribution<size_t> pick(0, kSlogans.size() - 1);
    if (LoadingText) LoadingText->text = std::string(kSlogans[pick(random_)]);
    if (!IsLoading) return;
    AppProcess& app = app_;
    // Captures app rather than this, so the delayed step uses no member of the component; the PIN
    // entry is reset before the scene changes.
    app.scheduler().after(kSceneChangeMs, [&app] {
        PinEntryState& s = PinEntryState::of(app);
        s.ResetPIN1234();
        s.ResetPINAB();
        app.scenes().loadScene(app.scenes().activeScene() + 1);
        app.fps.IsQROn = false;
    });
}

}  // namespace qv
