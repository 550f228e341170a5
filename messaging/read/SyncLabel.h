#pragma once
// Button colours of the reading and writing screens, from the tag of the
// friend being read or written to; fills the report pop-up's address.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"

namespace qv {

class SyncLabel : public Component {
  public:
    enum class Screen { SeeMsg, WriteMessage, ReportPopup };

    SyncLabel(AppProcess& app, Screen screen) : app_(app), screen_(screen) {}

    View* QuorvelBtn = nullptr;
    View* RePlyBtn = nullptr;
    View* BurningAnimation = nullptr;
    View* AddUnkownFriend = nullptr;
    View* ReportTargetAddress = nullptr;

    void onEnable() override;
    // Bound to the reading screen's reply button.
    void FromSeeMsg();

  private:
    AppProcess& app_;
    Screen screen_;

  public:
    void requireViews(RequiredViews& need) const override {
        switch (screen_) {
            case Screen::SeeMsg:
                need(QuorvelBtn, "QuorvelBtn");
                need(RePlyBtn, "RePlyBtn");
                need(BurningAnimation, "BurningAnimation");
                need(AddUnkownFriend, "AddUnkownFriend");
                break;
            case Screen::WriteMessage:
                need(QuorvelBtn, "QuorvelBtn");
                break;
            case Screen::ReportPopup:
                need(ReportTargetAddress, "ReportTargetAddress");
                break;
        }
    }
};

}  // namespace qv
