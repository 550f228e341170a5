#pragma once
// As PlusDropdown, with its own flag, moving every frame.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "shell/navigation/PlusDropdown.h"

namespace qv {

class EditDropdown : public Component {
  public:
    explicit EditDropdown(AppProcess& app) : app_(app) {}
    void start() override;
    void update(float dt) override;
    void OnClickPlusButton();
    View* container() const { return container_; }

  private:
    AppProcess& app_;
    View* container_ = nullptr;
};

}  // namespace qv
