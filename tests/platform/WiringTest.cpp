// Loud wiring: a required view left unset, a declared lookup that finds
// nothing and a need() that misses are each named with where they happened.
#include <gtest/gtest.h>

#include "platform/engine/Wiring.h"

namespace qv {
namespace {

struct Screen : Component {
    View* Title = nullptr;
    View* Button = nullptr;
    void requireViews(RequiredViews& need) const override {
        need(Title, "Title");
        need(Button, "Button");
        need.named(Title, "Label");
        need.scenePath("Canvas/Page");
    }
};

TEST(Wiring, NamesEveryGapWithItsOwner) {
    View root("Root");
    View& canvas = root.addChild("Canvas");
    View& title = canvas.addChild("Title");
    auto& screen = canvas.add<Screen>();
    screen.Title = &title;
    std::vector<std::string> gaps = checkWiring(root);
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_NE(gaps[0].find("Screen on 'Canvas': Button is not set"), std::string::npos) << gaps[0];
    EXPECT_NE(gaps[1].find("no view named 'Label' below 'Canvas/Title'"), std::string::npos);
    EXPECT_NE(gaps[2].find("no view at 'Canvas/Page' below the scene root"), std::string::npos);

    title.addChild("Label");
    canvas.addChild("Page");
    screen.Button = &title;
    EXPECT_TRUE(checkWiring(root).empty());

    // A lookup made while the app runs is recorded on the scene root.
    EXPECT_EQ(need(canvas, "Page"), canvas.child("Page"));
    EXPECT_EQ(needNamed(canvas, "Missing"), nullptr);
    gaps = checkWiring(root);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0], "no view named 'Missing' below 'Canvas'");
}

}  // namespace
}  // namespace qv
