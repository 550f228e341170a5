/*
 * Makes the back button on the given page; the caller attaches the click action to the returned
 * view.
 */
#include "scenes/main/BackButton.h"

#include "platform/engine/Ui.h"
#include "platform/theme/Theme.h"
#include "scenes/main/MainLayout.h"

namespace qv::mainlayout {

View& backButton(View& page) {
    const float s = theme::kBackButtonSize;
    // A corner radius of half the side rounds the square fully.
    View& b = ui::button(page, "BackBtn", "\u2039", {-165, kTitleY}, {s, s}, theme::kSoft,
                         theme::kInk, s / 2);
    ui::label(b).fontSize = theme::kBackButtonFont + 8;
    return b;
}

}  // namespace qv::mainlayout
