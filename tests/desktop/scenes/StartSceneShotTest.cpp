// Screenshots of the real start scene through the software surface.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/Layout.h"
#include "desktop/SoftwareSurface.h"
#include "scenes/Scenes.h"

namespace qv::desktop {
namespace {

// Pixels inside a view's rect that show its text colour.
int pixelsInTextColour(const RgbPicture& shot, const SceneLayout& layout, const View& v) {
    const LaidOutView* item = layout.find(&v);
    // -1 tells a view that is not laid out from one that is but shows none of its colour (0). Both
    // fail the callers' checks for a minimum count.
    if (!item) return -1;
    // Colour channels run from 0 to 1 in the view and from 0 to 255 in the picture.
    const int want[] = {static_cast<int>(v.textColor.r * 255),
                        static_cast<int>(v.textColor.g * 255),
                        static_cast<int>(v.textColor.b * 255)};
    int n = 0;
    for (int y = static_cast<int>(item->rect.y); y < static_cast<int>(item->rect.bottom()); ++y)
        for (int x = static_cast<int>(item->rect.x); x < static_cast<int>(item->rect.right());
             ++x) {
            // A view may reach past the picture; those pixels are skipped, as their index would
            // fall outside the data or on another row.
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
            const size_t i = (static_cast<size_t>(y) * shot.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(shot.rgb[i + c] - want[c]);
            // The summed difference of the three channels must stay below 40: 10 + 10 + 10 counts,
            // 20 + 20 + 0 does not. This admits slight blending at glyph edges.
            n += d < 40;
        }
    return n;
}

// The test framework makes a new fixture for each test, so each gets its own process with the
// start scene freshly loaded.
struct StartScene : ::testing::Test {
    std::unique_ptr<AppProcess> app = AppProcess::inMemory();
    void SetUp() override {
        registerScenes(app->scenes());
        app->scenes().loadSceneNow(kStartScene);
    }
};

TEST_F(StartScene, WelcomeShowsItsTitleInItsColour) {
    View* title = nullptr;
    ASSERT_TRUE(app->loop().runUntil(
        [&] {
            // Looked up again on each try, because the page may not be there yet. The last find
            // stays in title for the pixel count below.
            title = app->scenes().root()->find("StartCanvas/Welcome/Title");
            return title && title->activeInHierarchy();
        },
        15000));
    app->loop().runFor(2000);  // let the page come to rest
    SoftwareSurface surface(*app);
    const RgbPicture shot = surface.capture();
    ASSERT_EQ(shot.width, 390);
    ASSERT_EQ(shot.height, 844);
    size_t distinct = 0;
    // Compares the red byte of each pixel with that of the pixel before it. A screen of one colour
    // gives 0, and each edge of a glyph or button adds to the count.
    for (size_t i = 3; i < shot.rgb.size(); i += 3) distinct += shot.rgb[i] != shot.rgb[i - 3];
    EXPECT_GT(distinct, 2000u) << "not a blank screen";
    const SceneLayout layout = layoutScene(*app->scenes().root());
    EXPECT_GT(pixelsInTextColour(shot, layout, *title), 80) << "the title is drawn in its colour";
}

TEST_F(StartScene, PinPadPromptIsVisibleAfterChoosingSignUp) {
    ASSERT_TRUE(app->loop().runUntil(
        [&] {
            View* b = app->scenes().root()->find("StartCanvas/Welcome/SignUpBtn");
            return b && b->activeInHierarchy();
        },
        15000));
    // The button can be active before its page has come to rest.
    app->loop().runFor(1000);
    app->scenes().root()->at("StartCanvas/Welcome/SignUpBtn").click();
    app->loop().runFor(1500);
    SoftwareSurface surface(*app);
    const RgbPicture shot = surface.capture();
    const SceneLayout layout = layoutScene(*app->scenes().root());
    int keysSeen = 0;
    for (const char* key : {"1", "5", "9", "0"}) {
        View* k = app->scenes().root()->find(std::string("StartCanvas/Pin/PinPad/") + key);
        ASSERT_NE(k, nullptr) << key;
        // The digit is drawn by the key's "Text" child, not by the key itself. A key without that
        // child is just not counted, and the total below then falls short of 4.
        View* label = k->child("Text");
        if (label && pixelsInTextColour(shot, layout, *label) > 10) ++keysSeen;
    }
    EXPECT_EQ(keysSeen, 4) << "the digits of the PIN pad are on screen";
}

}  // namespace
}  // namespace qv::desktop
