#pragma once
// The colour-group picker's animation: while it plays its six buttons are
// unusable; at either end point the clip rests and they are usable again.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class GroupAniBehaviour : public Cloneable<GroupAniBehaviour> {
  public:
    explicit GroupAniBehaviour(AppProcess& app) : app_(app) {}
    void remap(const ViewMap& map) override;

    View* Group = nullptr;
    View* GroupBtn = nullptr;
    View* button1 = nullptr;
    View* button2 = nullptr;
    View* button3 = nullptr;
    View* button4 = nullptr;
    View* buttonNone = nullptr;

    void SetAnimationSpeed();  // starts the clip; the six buttons become unusable
    void OnAnimationStart();   // start point
    void OnAnimationEnd();     // end point

    // Binds the start and end events of this view's clip.
    void bindClipEvents();

  private:
    void setButtonsUsable(bool usable);
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(Group, "Group");
        need(GroupBtn, "GroupBtn");
        need(button1, "button1");
        need(button2, "button2");
        need(button3, "button3");
        need(button4, "button4");
        need(buttonNone, "buttonNone");
    }
};

}  // namespace qv
