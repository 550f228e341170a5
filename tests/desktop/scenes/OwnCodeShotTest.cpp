// The own friend code as drawn: people read and type it off the screen, so it
// is body-text size, dark enough on its card, in even lines, and clear of the
// picture and the buttons around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "desktop/Layout.h"
#include "desktop/SoftwareSurface.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/theme/Contrast.h"
#include "platform/theme/Theme.h"
#include "scenes/Scenes.h"
#include "tests/support/FakeWebSocket.h"
#include "tests/support/Phone.h"
#include "tests/support/TestAccount.h"

namespace qv::desktop {
namespace {

// Opens the own-code pop-up on a simulated phone, draws it with the software surface and measures
// the friend code in the picture. The view tree gives the text and its colour, the layout gives
// the rects to compare, and the picture gives what a reader sees. inkLines ties the last two
// together: it scans the laid-out box of the code in the captured pixels and returns the lines of
// glyphs it finds. Capture and layout have to describe the same moment, so the app is not run
// between them.
const std::string kMine = "MainCanvas/AddFriendPopUp/Add Friend/MyInfoPanel";

struct InkLine {
    int top, bottom;  // rows, inclusive
    int left, right;  // columns, inclusive
};

// Lines of text inside a rect of a picture at scale 1: runs of rows holding
// pixels darker than the card.
std::vector<InkLine> inkLines(const RgbPicture& shot, const Rect& r, double& darkest) {
    std::vector<InkLine> lines;
    // Luminance runs from 0 for black to 1 for white, so the first pixel scanned can only lower
    // it.
    darkest = 1;
    bool inLine = false;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y) {
        // -1 means no ink met in this row yet.
        int left = -1, right = -1;
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
            // Three bytes a pixel, rows one after the other. The index is not checked, so the rect
            // has to lie within the picture.
            const size_t i = (static_cast<size_t>(y) * shot.width + x) * 3;
            const Color c = Color::rgb255(shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]);
            const double l = theme::relativeLuminance(c);
            darkest = std::min(darkest, l);
            // Pale pixels, such as the soft edges of glyphs, do not count as ink, though they
            // still take part in darkest.
            if (l < 0.6) {
                if (left < 0) left = x;
                right = x;
            }
        }
        // A row without ink ends the current line. Rows 5 to 16 inked, 17 empty and 18 to 29 inked
        // give two lines.
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({y, y, left, right});
        InkLine& line = lines.back();
        line.bottom = y;
        // Each further row can only widen the line, so left and right end up as the extent of all
        // its glyphs.
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        inLine = true;
    }
    return lines;
}

TEST(OwnCodeShot, FriendCodeIsReadableInEvenLinesClearOfItsNeighbours) {
    test::Phone phone;
    auto sockets = std::make_shared<FakeWebSocketFactory>();
    sockets->autoAccept = true;
    phone.app().webSockets = sockets;
    const test::TestAccount me = test::TestAccount::fresh();
    // The account must be in the preferences before the main scene loads, so that the code shown
    // is the one me.code() gives.
    phone.prefs().SetString(prefkeys::MyAddress, me.address);
    phone.prefs().SetString(prefkeys::MyBoxPublicKey, me.boxPublicKey);
    phone.load(kMainScene);
    phone.run(100);
    phone.tap("MainCanvas/BottomBar/ContactTab");
    phone.tap("MainCanvas/Contact/Panel/PlusDropdown/PlusBtn");
    phone.run(500);
    phone.tap("MainCanvas/Contact/Panel/PlusDropdown/DropdownContainer/MyCodeEntry");
    phone.run(1000);
    View& code = phone.view(kMine + "/MyCodeText");
    ASSERT_EQ(code.text, me.code());
    EXPECT_GE(theme::contrastRatio(code.textColor, theme::kCard), theme::kMinTextContrast);

    phone.view(kMine + "/CopyBtn/CopiedText").setActive(true);  // as after a copy
    SoftwareSurface surface(phone.app());
    const RgbPicture shot = surface.capture();
    const SceneLayout layout = layoutScene(phone.root());
    const Rect box = layout.find(&code)->rect;
    for (const char* neighbour : {"QRImage", "CopyBtn", "CopyBtn/CopiedText", "ShareBtn"}) {
        const Rect other = layout.find(&phone.view(kMine + "/" + neighbour))->rect;
        EXPECT_TRUE(box.intersect(other).empty()) << neighbour << " overlaps the code";
    }

    double darkest = 1;
    const std::vector<InkLine> lines = inkLines(shot, box, darkest);
    ASSERT_GE(lines.size(), 2u) << "a code this long wraps";
    EXPECT_LE(lines.size(), 4u);
    // The usual contrast formula with white's luminance of 1 on top: a darkest pixel of 0.1 gives
    // 1.05 / 0.15 = 7.
    EXPECT_GE((1.0 + 0.05) / (darkest + 0.05), theme::kMinTextContrast) << "as drawn, on white";
    int widest = 0;
    for (const InkLine& l : lines) {
        // Both ends are inclusive: rows 5 to 14 are 10 rows.
        EXPECT_GE(l.bottom - l.top + 1, 10) << "glyphs of body-text height, not 8 px";
        widest = std::max(widest, l.right - l.left);
    }
    // The last line must reach at least 80% of the widest: with 300 the limit is 240.
    EXPECT_GE(lines.back().right - lines.back().left, widest * 8 / 10) << "no short last line";
    // The scan starts at the box's top row, so glyphs cut off there would have their first ink on
    // that row and fail here.
    EXPECT_GT(lines.front().top, box.y) << "the first line is inside its box";
    EXPECT_LT(lines.back().bottom, box.bottom()) << "and so is the last";
}

}  // namespace
}  // namespace qv::desktop
