/*
 * Swaps a note's paper for the fire and back. Burn sets IsPlayingAnimation, hides the paper and
 * has the scheduler show the fire; PaperOn clears the flag, hides the particles, drops the
 * captured picture and makes the buttons interactable again.
 */
#include "messaging/read/Burn.h"

#include "messaging/MessagingState.h"
#include "messaging/read/MessageTextColor.h"

namespace qv {

void ParticleScript::Burn() {
    app_.fps.IsPlayingAnimation = true;
    if (Paper) Paper->setActive(false);
    PlayAnimation();
}

void ParticleScript::PlayAnimation() {
    if (TimeText) TimeText->textColor = kBurningTimeColor;
    // The delayed callback captures the app and the fire view instead of this, so it never reaches
    // through the component when it runs.
    AppProcess& app = app_;
    View* fire = FireBurn;
    app_.scheduler().after(1, [&app, fire] {
        messagingState(app).ScreenCaptureControl = false;  // the next note may be captured
        if (fire) fire->setActive(true);
    });
}

void PaperController::PaperOn() {
    app_.fps.IsPlayingAnimation = false;
    if (Paper) Paper->setActive(true);
    if (ParticleSys) ParticleSys->setActive(false);
    if (TimeText) TimeText->textColor = Color{1, 1, 1, 1};
    if (BurnAfterText) BurnAfterText->setActive(false);
    MessagingState& state = messagingState(app_);
    state.ScreenCaptureControl = false;
    // The burnt picture showed the old note: let it go.
    if (state.paper) {
        state.paper->MessageContentCapture.reset();
        if (state.paper->burningObj) state.paper->burningObj->image.reset();
    }
    MakeButtonInteractable();
}

void PaperController::MakeButtonInteractable() {
    for (View* b : {ConfirmButton, ReplyButton, ExitButton, BackButton, ReportButton})
        if (b) b->interactable = true;
}

// Releases the buttons on disable as well, without waiting for PaperOn.
void seeMsgBtnController::onDisable() {
    if (!burn) return;
    if (auto* paper = burn->get<PaperController>()) paper->MakeButtonInteractable();
}

}  // namespace qv
