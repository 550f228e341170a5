/*
 * Plays the group picker's clip one way for each SetAnimationSpeed call. Each end point, when
 * reached in its own direction, reverses the parameter for the next run, freezes the player and
 * frees the buttons; a start or end event met in the other direction only raises
 * IsPlayingAnimation.
 */
#include "shell/fps/GroupAniBehaviour.h"

namespace qv {

void GroupAniBehaviour::setButtonsUsable(bool usable) {
    for (View* b : {GroupBtn, button1, button2, button3, button4, buttonNone})
        if (b) b->interactable = usable;
}

void GroupAniBehaviour::SetAnimationSpeed() {
    // The direction is not chosen here: the end point reached last has already set it.
    if (Animator* a = view().animator()) a->speed = 1;
    setButtonsUsable(false);
}

void GroupAniBehaviour::OnAnimationStart() {
    Animator* a = view().animator();
    if (a && a->getFloat("Animation Speed") == -1) {
        a->setFloat("Animation Speed", 1);
        a->speed = 0;
        // The group is hidden only on a backward arrival; after a forward one it stays shown.
        if (Group) Group->setActive(false);
        setButtonsUsable(true);
        app_.fps.IsPlayingAnimation = false;
    } else {
        app_.fps.IsPlayingAnimation = true;
    }
}

void GroupAniBehaviour::OnAnimationEnd() {
    Animator* a = view().animator();
    if (a && a->getFloat("Animation Speed") == 1) {
        a->setFloat("Animation Speed", -1);
        a->speed = 0;
        setButtonsUsable(true);
        app_.fps.IsPlayingAnimation = false;
    } else {
        app_.fps.IsPlayingAnimation = true;
    }
}

void GroupAniBehaviour::bindClipEvents() {
    Animator* a = view().animator();
    if (!a) a = &view().addAnimator(0.3f);
    a->addEvent(0.f, *this,
                [](Component& c) { static_cast<GroupAniBehaviour&>(c).OnAnimationStart(); });
    a->addEvent(a->length(), *this,
                [](Component& c) { static_cast<GroupAniBehaviour&>(c).OnAnimationEnd(); });
}

void GroupAniBehaviour::remap(const ViewMap& map) {
    Group = map(Group);
    GroupBtn = map(GroupBtn);
    button1 = map(button1);
    button2 = map(button2);
    button3 = map(button3);
    button4 = map(button4);
    buttonNone = map(buttonNone);
}

}  // namespace qv
