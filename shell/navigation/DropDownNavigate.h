#pragma once
// An entry of the plus dropdown: closes the dropdown and opens a page or pop-up.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "shell/navigation/PlusDropdown.h"

namespace qv {

class DropDownNavigate : public Component {
  public:
    explicit DropDownNavigate(AppProcess& app) : app_(app) {}
    View* DropdownNextPage = nullptr;
    View* DropdownCurrentPage = nullptr;

    void DropdownToNextPage() {
        app_.state<DropdownState>().isPlusClick = false;
        if (DropdownNextPage) DropdownNextPage->setActive(true);
        if (DropdownCurrentPage) DropdownCurrentPage->setActive(false);
    }
    void DropdownToPopup() {
        app_.state<DropdownState>().isPlusClick = false;
        if (DropdownNextPage) DropdownNextPage->setActive(true);
    }

  private:
    AppProcess& app_;
};

}  // namespace qv
