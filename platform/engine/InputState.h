#pragma once
#include <atomic>

namespace qv {

// Filled by the front end (or the headless driver); read by the frame-rate policy.
struct InputState {
    bool keyboardVisible = false;  // an input field has focus
    bool pointerHeld = false;
    int touchCount = 0;
};

}  // namespace qv
