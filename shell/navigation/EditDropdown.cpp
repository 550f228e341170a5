/*
 * Eases the container's vertical scale towards 1 or 0 each frame, following the shared isEditClick
 * flag that a click toggles; without a "DropdownContainer" child nothing moves.
 */
#include "shell/navigation/EditDropdown.h"

#include "platform/engine/View.h"

namespace qv {

void EditDropdown::start() {
    container_ = view().child("DropdownContainer");
    app_.state<DropdownState>().isEditClick = false;
}

void EditDropdown::update(float dt) {
    if (!container_) return;
    container_->scale.y =
        dropdownScaleStep(container_->scale.y, app_.state<DropdownState>().isEditClick, dt);
}

void EditDropdown::OnClickPlusButton() {
    auto& s = app_.state<DropdownState>();
    s.isEditClick = !s.isEditClick;
}

}  // namespace qv
