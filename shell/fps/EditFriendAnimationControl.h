#pragma once
// The edit-friend panel's clip: it opens to a midpoint (details shown, buttons
// usable), plays on to the end point while the name is edited, and back.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class EditFriendAnimationControl : public Cloneable<EditFriendAnimationControl> {
  public:
    explicit EditFriendAnimationControl(AppProcess& app) : app_(app) {}
    void remap(const ViewMap& map) override;

    bool FriendEditEnabled = false;
    bool IsAnimationDone = false;
    bool BackFromMid = false;
    View* FriendNameEdit = nullptr;
    View* QuitBtn = nullptr;
    View* EditBtn = nullptr;
    View* DeleteBtn = nullptr;
    View* SaveBtn = nullptr;
    View* CurrentPanel = nullptr;
    View* Backgroundgrey = nullptr;

    void onEnable() override;  // plays forward from the start, its buttons usable
    void update(float dtSeconds) override;
    void onDisable() override;  // both flags lowered
    void StopAnimationMidpoint();
    void StopAnimationEndpoint();
    void StopAnimationStartPoint();
    void EditStartBackAnimation();
    void BackFromMidTrue();

    // Binds the start, middle and end events of this view's clip.
    void bindClipEvents();

  private:
    void setButtonsUsable(bool usable);
    AppProcess& app_;

  public:
    void requireViews(RequiredViews& need) const override {
        need(FriendNameEdit, "FriendNameEdit");
        need(QuitBtn, "QuitBtn");
        need(EditBtn, "EditBtn");
        need(DeleteBtn, "DeleteBtn");
        need(SaveBtn, "SaveBtn");
        need(CurrentPanel, "CurrentPanel");
        need(Backgroundgrey, "Backgroundgrey");
    }
};

}  // namespace qv
