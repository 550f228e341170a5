/*
 * Colours the tag picker's example image after the stored "NewFriendTag" choice.
 */
#include "contacts/tags/ExampleTag.h"

#include "identity/prefs/PrefKeys.h"

namespace qv {

std::optional<Color> ExampleTag::exampleColor(const std::string& tag) const {
    if (tag == "TagBtn1") return FirstColor;
    if (tag == "TagBtn2") return SecondColor;
    if (tag == "TagBtn3") return ThirdColor;
    if (tag == "TagBtn4") return FourthColor;
    return std::nullopt;
}

// Reads the preference at the moment of the call, so a new choice has to be written before this
// runs for the image to show it.
void ExampleTag::SwitchTagImgExample() {
    SwitchTagImg(TagImgExample, app_->prefs().GetString(prefkeys::NewFriendTag));
}

void ExampleTag::SwitchTagImg(View* TagImg, const std::string& Tag) {
    if (!TagImg) return;
    if (auto c = exampleColor(Tag)) TagImg->color = *c;
}

}  // namespace qv
