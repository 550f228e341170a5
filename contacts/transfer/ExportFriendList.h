#pragma once
// The export view: shows a fresh four-digit number each time it opens; the
// export button encrypts the friend list under it and hands the text to the
// share sheet.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class ExportFriendList : public Component {
  public:
    explicit ExportFriendList(AppProcess& app) : app_(app) {}

    View* random_number = nullptr;
    View* export_button = nullptr;
    View* LeftOutText = nullptr;  // optional: says how many friends did not fit

    void onEnable() override;
    uint32_t getRandomNumbers();
    void exportFriendList();

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(random_number, "random_number");
        need(export_button, "export_button");
    }
};

}  // namespace qv
