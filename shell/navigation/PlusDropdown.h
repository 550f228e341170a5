#pragma once
// The "+" dropdown of a screen header and the edit dropdown: a button toggles a
// process-wide flag, and the child "DropdownContainer" folds open (vertical
// scale towards 1) or shut (towards 0).
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

struct DropdownState {
    bool isPlusClick = false;
    bool isEditClick = false;
};

// Pure: one step of the fold, linear interpolation with factor dt * 12 (clamped).
float dropdownScaleStep(float current, bool open, float dtSeconds);

class PlusDropdown : public Component {
  public:
    explicit PlusDropdown(AppProcess& app) : app_(app) {}
    void start() override;
    void fixedUpdate(float dt) override;  // the plus dropdown moves on the fixed step
    void OnClickPlusButton();
    View* container() const { return container_; }

  private:
    AppProcess& app_;
    View* container_ = nullptr;
};

}  // namespace qv
