/*
 * Builds a PIN pad as a tree of views and returns pointers to its parts in a PadViews. No key
 * reacts to a tap yet: the caller adds a controller to the pad node, gives it the prompt and the
 * dots, and connects the keys through bindKeys. The header and the back button are separate, so
 * they can sit on a different parent from the pad.
 */
#include "scenes/start/PinPadLayout.h"

#include "platform/engine/Ui.h"
#include "scenes/start/StartTheme.h"

namespace qv::pinpadlayout {

using namespace starttheme;

namespace {

constexpr float kPromptY = 196;
constexpr float kDotsY = 146;
constexpr float kDotSpacing = 36;
constexpr float kDot = 16;
constexpr float kKeySize = 76;
constexpr float kColumn = 100;
constexpr float kFirstRowY = 40;
constexpr float kRow = 90;

// Columns count from 0 at the left and rows from 0 at the top: column 2, row 3 lands at x 100, y
// 40 - 270 = -230.
View& key(View& pad, const std::string& name, const std::string& label, int col, int row) {
    const Vec2 pos{static_cast<float>(col - 1) * kColumn,
                   kFirstRowY - static_cast<float>(row) * kRow};
    View& k = ui::button(pad, name, label, pos, {kKeySize, kKeySize}, kKey, kWhite, kKeySize / 2);
    ui::label(k).fontSize = 30;
    return k;
}

}  // namespace

PadViews build(View& parent, const std::string& name) {
    PadViews v;
    View& pad = ui::node(parent, name);
    v.pad = &pad;
    v.prompt = &ui::text(pad, "EnterVerifyPin", "Enter PIN", {0, kPromptY}, {340, 30}, 20, kWhite);

    View& dots = ui::node(pad, "Dots", {0, kDotsY}, {4 * kDotSpacing, kDot});
    for (int i = 0; i < 4; ++i) {
        // Subtracting 1.5 centres the four dots on their node: x is -54, -18, 18 and 54.
        const float x = (static_cast<float>(i) - 1.5f) * kDotSpacing;
        ui::panel(dots, "Ring" + std::to_string(i + 1), kRing, {x, 0}, {kDot, kDot}, kDot / 2)
            .raycastTarget = false;
        View& dot =
            ui::panel(dots, "img" + std::to_string(i + 1), kWhite, {x, 0}, {kDot, kDot}, kDot / 2);
        dot.raycastTarget = false;
        // The filled dot lies on its ring and starts hidden, so an empty PIN shows four bare
        // rings.
        dot.setActive(false);
        v.dots.img[static_cast<size_t>(i)] = &dot;
    }

    // Digit 5 gives column 1, row 1. The index is the digit itself, which bindKeys relies on.
    for (int d = 1; d <= 9; ++d)
        v.digits[static_cast<size_t>(d)] =
            &key(pad, std::to_string(d), std::to_string(d), (d - 1) % 3, (d - 1) / 3);
    v.digits[0] = &key(pad, "0", "0", 1, 3);
    View& del = key(pad, "Delete", "Delete", 2, 3);
    del.color = ui::kClear;
    ui::label(del).fontSize = 17;
    ui::label(del).textColor = kMuted;
    v.del = &del;
    return v;
}

void header(View& parent, const std::string& title, const std::string& subtitle) {
    ui::text(parent, "Title", title, {0, kTitleY}, {340, 36}, 28, kWhite);
    if (!subtitle.empty())
        ui::text(parent, "Subtitle", subtitle, {0, kSubtitleY}, {330, 40}, 15, kMuted);
}

View& backButton(View& parent, const std::string& name) {
    View& b = ui::button(parent, name, "\u2039", {-158, kBackY}, {48, 48}, ui::kClear, kWhite, 24);
    ui::label(b).fontSize = 40;
    return b;
}

}  // namespace qv::pinpadlayout
