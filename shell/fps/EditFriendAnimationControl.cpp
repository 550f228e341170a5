/*
 * Runs one clip between three stops, using the "Animation Speed" parameter as direction and the
 * player speed as run or freeze. Showing the view plays forward to the midpoint, where the clip
 * rests with its buttons usable. Once the name field becomes interactable, update lets it run on
 * to the endpoint, which turns the direction round. EditStartBackAnimation then plays it back, to
 * rest at the midpoint or, with BackFromMid set, on to the start point, where the panel is hidden.
 */
#include "shell/fps/EditFriendAnimationControl.h"

namespace qv {

void EditFriendAnimationControl::setButtonsUsable(bool usable) {
    for (View* b : {QuitBtn, EditBtn, DeleteBtn, SaveBtn})
        if (b) b->interactable = usable;
}

void EditFriendAnimationControl::onEnable() {
    app_.fps.IsBurning = true;
    app_.fps.IsPlayingAnimation = true;
    FriendEditEnabled = false;
    IsAnimationDone = false;
    BackFromMid = false;
    // Closed while at its end point (the name being edited), the clip would
    // open backwards and never reach its midpoint, its buttons left unusable.
    if (Animator* a = view().animator()) {
        a->setFloat("Animation Speed", 1);
        a->speed = 1;
    }
    setButtonsUsable(true);
    // Locked at each opening, because update takes an interactable name field as the signal to run
    // past the midpoint.
    if (FriendNameEdit) FriendNameEdit->interactable = false;
}

void EditFriendAnimationControl::update(float) {
    if (!FriendNameEdit || !FriendNameEdit->interactable) return;
    FriendEditEnabled = true;
    // The endpoint sets this, so the resting clip is not started again on each frame while the
    // name is still being edited.
    if (IsAnimationDone) return;
    if (Animator* a = view().animator()) {
        a->setFloat("Animation Speed", 1);
        a->speed = 1;
    }
}

void EditFriendAnimationControl::StopAnimationMidpoint() {
    // Lets a closing clip run through to the start point instead of resting here; onEnable clears
    // the flag for the next opening.
    if (BackFromMid) return;
    if (Animator* a = view().animator()) a->speed = 0;
    setButtonsUsable(true);
    IsAnimationDone = false;
}

void EditFriendAnimationControl::StopAnimationEndpoint() {
    Animator* a = view().animator();
    // Only a forward arrival counts: on the way back the parameter is already -1, and freezing
    // then would hold the clip at its end.
    if (!a || a->getFloat("Animation Speed") != 1) return;
    a->setFloat("Animation Speed", -1);
    a->speed = 0;
    setButtonsUsable(false);
    IsAnimationDone = true;
}

void EditFriendAnimationControl::StopAnimationStartPoint() {
    Animator* a = view().animator();
    // An opening clip carries 1 here and is let through; only a backward arrival hides the panel.
    if (!a || a->getFloat("Animation Speed") != -1) return;
    a->setFloat("Animation Speed", 1);
    a->speed = 0;
    if (CurrentPanel) CurrentPanel->setActive(false);
    if (Backgroundgrey) Backgroundgrey->setActive(false);
}

void EditFriendAnimationControl::EditStartBackAnimation() {
    FriendEditEnabled = false;
    if (Animator* a = view().animator()) {
        a->setFloat("Animation Speed", -1);
        a->speed = 1;
    }
}

void EditFriendAnimationControl::BackFromMidTrue() {
    BackFromMid = true;
}

// The panel is closed: both its flags come down. (Left raised until some
// other screen's forward animation ended, the idle rate would never return
// after closing it.)
void EditFriendAnimationControl::onDisable() {
    app_.fps.IsPlayingAnimation = false;
    app_.fps.IsBurning = false;
}

void EditFriendAnimationControl::bindClipEvents() {
    Animator* a = view().animator();
    if (!a) a = &view().addAnimator(0.6f);
    auto self = [](Component& c) -> EditFriendAnimationControl& {
        return static_cast<EditFriendAnimationControl&>(c);
    };
    a->addEvent(0.f, *this, [self](Component& c) { self(c).StopAnimationStartPoint(); });
    // With the 0.6 s animator added above, this event falls at 0.3 s.
    a->addEvent(a->length() / 2, *this, [self](Component& c) { self(c).StopAnimationMidpoint(); });
    a->addEvent(a->length(), *this, [self](Component& c) { self(c).StopAnimationEndpoint(); });
}

void EditFriendAnimationControl::remap(const ViewMap& map) {
    FriendNameEdit = map(FriendNameEdit);
    QuitBtn = map(QuitBtn);
    EditBtn = map(EditBtn);
    DeleteBtn = map(DeleteBtn);
    SaveBtn = map(SaveBtn);
    CurrentPanel = map(CurrentPanel);
    Backgroundgrey = map(Backgroundgrey);
}

}  // namespace qv
