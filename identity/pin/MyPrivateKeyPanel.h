#pragma once
// Shows the unlocked account key for the user's backup while the panel is up;
// the text is wiped when it is hidden.
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class AppProcess;
class View;

class MyPrivateKeyPanel : public Component {
  public:
    explicit MyPrivateKeyPanel(AppProcess& app);
    View* PrivateKeyText = nullptr;  // the text that shows the seed hex
    void onEnable() override;
    void onDisable() override;

  private:
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(PrivateKeyText, "PrivateKeyText");
    }
};

}  // namespace qv
