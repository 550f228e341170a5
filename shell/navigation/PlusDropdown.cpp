/*
 * Eases a dropdown's vertical scale at the fixed step towards the state held in a shared flag,
 * which start lowers and clicks toggle.
 */
#include "shell/navigation/PlusDropdown.h"

#include <algorithm>

#include "platform/engine/View.h"

namespace qv {

float dropdownScaleStep(float current, bool open, float dtSeconds) {
    // A 0.02 s step covers 0.24 of the remaining distance, so opening goes 0, 0.24, 0.4224. The
    // clamp stops a step over 1/12 s from overshooting.
    float t = std::clamp(dtSeconds * 12.f, 0.f, 1.f);
    float target = open ? 1.f : 0.f;
    return current + (target - current) * t;
}

void PlusDropdown::start() {
    container_ = view().child("DropdownContainer");
    app_.state<DropdownState>().isPlusClick = false;
}

void PlusDropdown::fixedUpdate(float dt) {
    if (!container_) return;
    container_->scale.y =
        dropdownScaleStep(container_->scale.y, app_.state<DropdownState>().isPlusClick, dt);
}

void PlusDropdown::OnClickPlusButton() {
    auto& s = app_.state<DropdownState>();
    s.isPlusClick = !s.isPlusClick;
}

}  // namespace qv
