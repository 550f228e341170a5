#pragma once
// A loading decoration: each time it is shown, one of the thirteen ghost
// pictures, chosen at random, appears in GhostImage.
#include <array>
#include <memory>
#include <random>

#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class ImageChanger : public Component {
  public:
    ImageChanger();

    std::array<std::shared_ptr<const Image>, 13> Ghost;  // Ghost1 .. Ghost13
    View* GhostImage = nullptr;

    void onEnable() override;
    int shownNumber() const { return shown_; }  // 1..13, 0 before the first show

  private:
    std::mt19937 random_;
    int shown_ = 0;

  public:
    void requireViews(RequiredViews& need) const override { need(GhostImage, "GhostImage"); }
};

}  // namespace qv
