// The burn as pictures, and the poses of animated views.
#include <gtest/gtest.h>

#include "TestScene.h"
#include "desktop/BurnFrame.h"
#include "desktop/Motion.h"

namespace qv::desktop {
namespace {

// Checks the burn and the view motions at times the tests choose, so nothing here waits for a
// clock. burnFrame takes a picture, noise of the same size and a progress from 0 to 1, and writes
// RGBA bytes into the caller's buffer. paper supplies an opaque white sheet, so in the result
// alpha 0 means burnt and a darkened colour means ember. motionPose turns a progress into offset,
// alpha and scale, with 1 as the view at rest. The last test goes through a real scene and layout
// instead.
Image paper(int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    return img;
}

TEST(Burn, DissolvesMonotonicallyFromWholeToNothing) {
    const Image p = paper(64, 96);
    // The same noise serves every step, because the comparison from one step to the next holds
    // only for one and the same burn pattern.
    const auto noise = burnNoise(p.width, p.height, 7);
    std::vector<uint8_t> frame;
    burnFrame(p, noise, 0, 0.08f, frame);
    EXPECT_EQ(frame, p.rgba) << "untouched at the start";

    std::vector<bool> gone(64 * 96, false);
    for (float t : {0.2f, 0.4f, 0.6f, 0.8f}) {
        burnFrame(p, noise, t, 0.08f, frame);
        int burnt = 0, ember = 0;
        for (size_t i = 0; i < gone.size(); ++i) {
            const bool isGone = frame[i * 4 + 3] == 0;
            // gone still has the state of the step before, so this compares each pixel with itself
            // at an earlier time. It is updated right after.
            EXPECT_FALSE(gone[i] && !isGone) << "burnt paper never comes back (t=" << t << ")";
            gone[i] = isGone;
            burnt += isGone;
            // Untouched paper has 255 in its blue byte, so a pixel that is still there but below
            // 200 was coloured by the burn.
            ember += !isGone && frame[i * 4 + 2] < 200;  // glowing or charred
        }
        EXPECT_GT(ember, 0) << "a glowing edge at t=" << t;
        EXPECT_GT(burnt, 0) << t;
    }
    burnFrame(p, noise, 1, 0.08f, frame);
    for (size_t i = 0; i < gone.size(); ++i)
        ASSERT_EQ(frame[i * 4 + 3], 0) << "all gone at the end";
}

TEST(Burn, StartsAtTheBottomEdge) {
    const Image p = paper(40, 200);
    std::vector<uint8_t> frame;
    burnFrame(p, burnNoise(40, 200, 1), 0.3f, 0.05f, frame);
    // Counts burnt pixels in rows y0 up to but not including y1, with row 0 at the top. Both calls
    // below cover 50 rows of 40 pixels, so the two counts can be compared directly.
    auto burntInRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 40; ++x) n += frame[(static_cast<size_t>(y) * 40 + x) * 4 + 3] == 0;
        return n;
    };
    EXPECT_GT(burntInRows(150, 200), burntInRows(0, 50));
}

TEST(Burn, MismatchedPictureDrawsNothingInsteadOfReadingPastIt) {
    Image p = paper(10, 10);
    // 12 bytes are 3 pixels, while a picture of 10 by 10 needs 400 bytes.
    p.rgba.resize(12);  // claims more pixels than it has
    std::vector<uint8_t> frame;
    burnFrame(p, burnNoise(10, 10, 1), 0.5f, 0.08f, frame);
    // The frame still has its full size for 10 by 10, with every pixel transparent.
    EXPECT_EQ(frame, std::vector<uint8_t>(400, 0));
}

TEST(Burn, SparksAreFewInsideThePaperAndOnlyWhileItBurns) {
    EXPECT_TRUE(burnSparks(0, 12, 3).empty());
    EXPECT_TRUE(burnSparks(1, 12, 3).empty());
    size_t seen = 0;
    for (float t = 0.05f; t < 1; t += 0.05f) {
        auto sparks = burnSparks(t, 12, 3);
        EXPECT_LE(sparks.size(), 12u);
        // Summed over the whole burn, since a single moment may have no sparks.
        seen += sparks.size();
        for (const Spark& s : sparks) {
            EXPECT_GE(s.x, 0);
            EXPECT_LE(s.x, 1);
            // A spark that has gone out must be missing from the list, not returned with alpha 0.
            EXPECT_GT(s.alpha, 0);
            EXPECT_LE(s.alpha, 1);
        }
    }
    EXPECT_GT(seen, 0u);
    // The same seed gives the same sparks, field by field; another seed others.
    auto fields = [](const std::vector<Spark>& sparks) {
        // Flattens the sparks to four floats each, so that two lists can be compared with ==.
        std::vector<float> f;
        for (const Spark& s : sparks) f.insert(f.end(), {s.x, s.y, s.radius, s.alpha});
        return f;
    };
    bool seedMatters = false;
    for (float t = 0.05f; t < 1; t += 0.05f) {
        const auto once = fields(burnSparks(t, 12, 3));
        EXPECT_EQ(once, fields(burnSparks(t, 12, 3))) << "deterministic at " << t;
        // Two seeds may agree at some moments, for instance when neither has a spark, so one
        // difference anywhere in the burn is enough.
        seedMatters = seedMatters || once != fields(burnSparks(t, 12, 4));
    }
    EXPECT_TRUE(seedMatters);
}

TEST(Motion, PosesRunFromStartPointToRest) {
    const Vec2 screen{390, 844};
    struct Case {
        ViewMotion::Kind kind;
        // Slides begin one full screen away, with y growing downwards: from the bottom is +844,
        // from the top -844. Fade changes only alpha, and Pop grows from 0.85 while it fades in.
        MotionPose atStart;
    } cases[] = {
        {ViewMotion::SlideFromRight, {{390, 0}, 1, 1}},
        {ViewMotion::SlideFromLeft, {{-390, 0}, 1, 1}},
        {ViewMotion::SlideFromBottom, {{0, 844}, 1, 1}},
        {ViewMotion::SlideFromTop, {{0, -844}, 1, 1}},
        {ViewMotion::Fade, {{0, 0}, 0, 1}},
        {ViewMotion::Pop, {{0, 0}, 0, 0.85f}},
    };
    for (const Case& c : cases) {
        MotionPose s = motionPose(c.kind, 0, screen), r = motionPose(c.kind, 1, screen);
        EXPECT_EQ(s.offset, c.atStart.offset) << c.kind;
        EXPECT_FLOAT_EQ(s.alpha, c.atStart.alpha) << c.kind;
        EXPECT_FLOAT_EQ(s.scale, c.atStart.scale) << c.kind;
        EXPECT_EQ(r.offset, (Vec2{0, 0})) << c.kind;
        EXPECT_FLOAT_EQ(r.alpha, 1) << c.kind;
        EXPECT_FLOAT_EQ(r.scale, 1) << c.kind;
    }
}

TEST(Motion, AnimatedPageSlidesAndItsChildrenWithIt) {
    View* page = nullptr;
    auto app = testing::appWithScene([&](View& root) {
        page = &ui::page(root, "SeeMsg", ui::kWhite);
        ui::panel(*page, "Paper", ui::kWhite, {0, 0}, {100, 100});
        page->addAnimator(0.4f);
        ui::popup(root, "Popup").addAnimator(0.3f);
        View& burn = ui::node(root, "BurningAnimation");
        burn.addAnimator(2.f);
        ui::image(burn, "burningObj", {0, 0}, {100, 100}).add<BurnEffect>();
    });
    View& root = *app->scenes().root();
    // No motion has been set on these views yet, so motionOf derives it: a page slides, a pop-up
    // fades.
    EXPECT_EQ(motionOf(*page, {390, 844}), ViewMotion::SlideFromRight);
    EXPECT_EQ(motionOf(root.at("Popup"), {390, 844}), ViewMotion::Fade);
    EXPECT_EQ(motionOf(root.at("BurningAnimation"), {390, 844}), ViewMotion::None)
        << "the burn's clip drives the burn, not a move";
    // A motion added to the view takes precedence over the derived one.
    root.at("Popup").add<ViewMotion>(ViewMotion::Pop);
    EXPECT_EQ(motionOf(root.at("Popup"), {390, 844}), ViewMotion::Pop);

    page->animator()->setTime(0);
    SceneLayout l = layoutScene(root);
    // Paper is 100 wide and centred on a 390 wide screen, so it rests at (390 - 100) / 2 = 145. At
    // time 0 the page is a full width to the right, which gives 535.
    EXPECT_FLOAT_EQ(l.find(page->find("Paper"))->rect.x, 145 + 390);
    page->animator()->setTime(0.4f);
    // A layout is a snapshot, so it has to be made again after the animator's time changes.
    l = layoutScene(root);
    EXPECT_FLOAT_EQ(l.find(page->find("Paper"))->rect.x, 145);
}

}  // namespace
}  // namespace qv::desktop
