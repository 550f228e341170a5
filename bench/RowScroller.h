#pragma once
// Scrolls a list by one row's height per step, down to its end and back up
// (no jump to the top that would remake every row), as a slow drag does.
// Each step frees the rows it dropped, as the frame after it would.
#include <algorithm>

#include "platform/AppProcess.h"
#include "platform/engine/View.h"
#include "platform/ui/RowList.h"

namespace qv::bench {

class RowScroller {
  public:
    // `extent` is the spacer beside the list's container that spans every row.
    RowScroller(AppProcess& app, View& scroll, const View& extent)
        : app_(app),
          scroll_(scroll),
          step_(rowgeometry::kRowPitch /
                std::max(rowgeometry::kRowPitch, extent.size.y - scroll.size.y)) {}

    void step() {
        y_ += dir_ * step_;
        if (y_ < 0 || y_ > 1) {
            dir_ = -dir_;
            y_ += 2 * dir_ * step_;
        }
        scroll_.setScroll({0, y_});
        app_.scenes().collectGarbage();
    }

  private:
    AppProcess& app_;
    View& scroll_;
    float step_;
    float y_ = 1, dir_ = -1;
};

}  // namespace qv::bench
