#pragma once
// Counts a scroll area into FpsInteger while it moves, so that drawing stays at
// full rate until the last moving area has come to rest.
#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/PageSnapper.h"
#include "platform/engine/View.h"

namespace qv {

class ScrollViewController : public Component {
  public:
    explicit ScrollViewController(AppProcess& app) : app_(app) {}

    void awake() override;      // at creation: finds the scroll area and the pager
    void onDisable() override;  // when hidden
    // Movement counting, at every change of the normalised position.
    void scrollRectOnChanging(Vec2 vector);

    int scrollNum = 0;  // this area's own count in FpsInteger
    Vec2 beforePos;
    PageSnapper* swipe = nullptr;

  private:
    AppProcess& app_;
    View* scrollRect_ = nullptr;
};

// The movement rule as a pure function of what the controller sees.
struct ScrollStep {
    enum Outcome { None, Done, Started } outcome = None;
};
ScrollStep decideScrollStep(int fpsInteger, int scrollNum, Vec2 beforePos, Vec2 newPos,
                            Vec2 velocity, bool contentMoved);

}  // namespace qv
