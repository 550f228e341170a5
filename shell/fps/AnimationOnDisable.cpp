/*
 * Raises the shared frame-rate flags its settings ask for when the view is shown. Hiding lowers
 * IsPlayingAnimation whatever the settings, but leaves IsScroll and SetActiveObj as they are.
 */
#include "shell/fps/AnimationOnDisable.h"

namespace qv {

void AnimationOnDisable::onEnable() {
    if (isQR) app_.fps.IsPlayingAnimation = true;
    if (isConnecting && SetActiveObj) SetActiveObj->setActive(false);
    if (isON) app_.fps.IsScroll = true;
}

void AnimationOnDisable::onDisable() {
    app_.fps.IsPlayingAnimation = false;
}

void AnimationOnDisable::SetObjectOn() {
    if (SetActiveObj) SetActiveObj->setActive(true);
}

void AnimationOnDisable::SetObjectOff() {
    if (SetActiveObj) SetActiveObj->setActive(false);
}

void AnimationOnDisable::ButtonClickFpsControl() {
    app_.fps.IsScroll = false;
}

void AnimationOnDisable::remap(const ViewMap& map) {
    SetActiveObj = map(SetActiveObj);
}

}  // namespace qv
