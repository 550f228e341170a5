#pragma once
// Example colours of the tag picker (a lighter set than the list colours).
// "TagBtn0" and unknown tags have none: the image is left as it is.
#include <optional>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/View.h"
#include "platform/engine/Wiring.h"

namespace qv {

class ExampleTag : public Cloneable<ExampleTag> {
  public:
    explicit ExampleTag(AppProcess& app) : app_(&app) {}

    Color FirstColor = Color::rgb255(229, 155, 76, 255);
    Color SecondColor = Color::rgb255(211, 93, 143, 255);
    Color ThirdColor = Color::rgb255(115, 174, 74, 255);
    Color FourthColor = Color::rgb255(71, 129, 184, 255);
    View* TagImgExample = nullptr;

    std::optional<Color> exampleColor(const std::string& tag) const;
    void SwitchTagImgExample();  // the colour of "NewFriendTag"
    void SwitchTagImg(View* TagImg, const std::string& Tag);

    void remap(const ViewMap& map) override { TagImgExample = map(TagImgExample); }

  private:
    AppProcess* app_;

  public:
    void requireViews(RequiredViews& need) const override { need(TagImgExample, "TagImgExample"); }
};

}  // namespace qv
