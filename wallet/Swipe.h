#pragma once
// A pager over a horizontally scrolled set of pages (one child of Content per
// page): after a drag it glides a tenth of the way per frame to the page the
// drag pointed to.
#include <vector>

#include "platform/engine/Component.h"

namespace qv {

class View;

class swipe : public Component {
  public:
    View* scrollbar = nullptr;  // the scroll area; its horizontal position is the value
    View* Content = nullptr;    // one child per page
    float posChange = 0;
    float downPos = 0;
    float upPos = 0;
    int currentPos = 0;
    int toIndex = 0;
    float distance = 0;
    std::vector<float> pos;  // the page stops
    bool isOnDragging = true;

    void OnBeginDrag();
    void OnEndDrag();
    void update(float dt) override;

  private:
    void computeStops();
    float value() const;
};

}  // namespace qv
