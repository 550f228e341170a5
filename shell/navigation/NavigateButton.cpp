/*
 * Shows and hides the views wired to a button, passing over unset ones, or loads the scene whose
 * index follows the active one, for example 2 from 1.
 */
#include "shell/navigation/NavigateButton.h"

namespace qv {

void NavigateButton::ToNextPage() {
    show(NextPage, true);
    show(CurrentPage, false);
}

void NavigateButton::ToPreviousPage() {
    show(CurrentPage, false);
    show(PreviousPage, true);
}

void NavigateButton::ToNextPageCurrentOn() {
    show(NextPage, true);
}

void NavigateButton::PopUpClose() {
    show(CurrentPage, false);
}

void NavigateButton::ToNextScene() {
    app_->scenes().loadScene(app_->scenes().activeScene() + 1);
}

void NavigateButton::remap(const ViewMap& map) {
    CurrentPage = map(CurrentPage);
    NextPage = map(NextPage);
    PreviousPage = map(PreviousPage);
}

}  // namespace qv
