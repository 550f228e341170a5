#pragma once
// A pager over a horizontally scrolled set of pages (one child of Content per
// page): after a drag it glides a tenth of the way per frame to the page the
// drag pointed to, and when the scroll area comes to rest it is set exactly
// on that page (ScrollViewController, through PageSnapper).
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/PageSnapper.h"

namespace qv {

class View;

class swipe : public Component, public PageSnapper {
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
    // Told each time the page the pager heads for changes.
    std::function<void(int)> onTargetPage;

    void awake() override;  // follows the drags of `scrollbar`
    void OnBeginDrag();
    void OnEndDrag();
    void update(float dt) override;

    float targetPagePosition() const override;
    void setScrollbarValue(float value) override;

  private:
    void computeStops();
    float value() const;
    // The content's horizontal position: 0 at the first page, negative beyond.
    float contentPosition() const;
    int told_ = 0;
};

}  // namespace qv
