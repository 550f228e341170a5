// Scroll areas count themselves into FpsInteger while they move.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Ui.h"
#include "shell/fps/FpsController.h"
#include "shell/fps/ScrollViewController.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

// The decision is tested apart from any scene. fpsInteger is the count over all areas and
// scrollNum the area's own share in it, so an area can start while another is already counted.
TEST(ScrollStepTest, MovementStartsOnceAndDiesDownOnATinyStep) {
    // From a to far is a step of 0.1 and counts as movement; from a to tiny it is 0.00005, small
    // enough to end one.
    const Vec2 a{0, 0.5f}, tiny{0, 0.50005f}, far{0, 0.6f};
    const Vec2 moving{0, -3}, still{};
    struct Case {
        const char* what;
        int fpsInteger, scrollNum;
        Vec2 before, now, velocity;
        bool moved;
        ScrollStep::Outcome want;
    };
    // Done needs three things together: a tiny step that is not zero, an area that is counted, and
    // a total above zero. The last keeps the total from falling below zero when the area still
    // believes it is counted.
    for (const Case& c : {
             Case{"first movement", 0, 0, a, far, moving, false, ScrollStep::Started},
             Case{"content dragged without velocity", 0, 0, a, far, still, true,
                  ScrollStep::Started},
             Case{"already counted", 1, 1, a, far, moving, false, ScrollStep::None},
             Case{"another area counted", 1, 0, a, far, moving, false, ScrollStep::Started},
             Case{"dying down", 1, 1, a, tiny, moving, false, ScrollStep::Done},
             Case{"exactly still is not a step", 1, 1, a, a, still, false, ScrollStep::None},
             Case{"tiny step of an uncounted area", 1, 0, a, tiny, still, false, ScrollStep::None},
             Case{"tiny step while nothing is counted", 0, 1, a, tiny, still, false,
                  ScrollStep::None},
             Case{"at rest", 0, 0, a, a, still, false, ScrollStep::None},
         }) {
        EXPECT_EQ(decideScrollStep(c.fpsInteger, c.scrollNum, c.before, c.now, c.velocity, c.moved)
                      .outcome,
                  c.want)
            << c.what;
    }
}

// A paging list with pages at 0, 0.5 and 1 that records every snap it is asked for. toIndex must
// stay within 0 to 2, as pos is indexed unchecked.
struct Pager : Component, PageSnapper {
    std::vector<float> pos{0.f, 0.5f, 1.f};
    int toIndex = 1;
    std::vector<float> snaps;
    float targetPagePosition() const override { return pos[static_cast<size_t>(toIndex)]; }
    void setScrollbarValue(float v) override {
        snaps.push_back(v);
        // The view is moved as well, so the test can see where the list comes to rest.
        view().normalizedPosition.x = v;
    }
};

// Two plain lists and one paging list share one FpsInteger, and the policy on the camera turns it
// into drawn frames.
struct ScrollSceneTest : ::testing::Test {
    Phone phone{PhoneOptions{.registerAppScenes = false}};
    int draws = 0;
    void SetUp() override {
        phone.app().scenes().registerScene(0, [](View& root, AppProcess& app) {
            root.addChild("Main Camera").add<FpsController>(app);
            View& canvas = ui::page(root, "Canvas");
            for (const char* name : {"Inbox", "Friends"})
                ui::scrollArea(canvas, name, {}, {390, 600}).add<ScrollViewController>(app);
            View& history = ui::scrollArea(canvas, "History", {}, {390, 300}, false);
            history.add<Pager>();
            history.add<ScrollViewController>(app);
        });
        phone.app().loop().draw = [this] { ++draws; };
        phone.load(0);
    }
    ScrollViewController& controller(const char* name) {
        return *phone.view(std::string("Canvas/") + name).get<ScrollViewController>();
    }
    int drawnIn(int frames) {
        int before = draws;
        for (int i = 0; i < frames; ++i) phone.frame();
        return draws - before;
    }
};

TEST_F(ScrollSceneTest, AFlungListKeepsFullRateUntilItsMovementDiesDown) {
    // One frame is enough for the controller to see the movement and count the area in.
    phone.scroll("Canvas/Inbox", 0, 0.1f);
    phone.frame();
    EXPECT_TRUE(phone.log().contains("scroll start"));
    EXPECT_EQ(phone.app().fps.FpsInteger, 1);
    EXPECT_EQ(controller("Inbox").scrollNum, 1);
    EXPECT_EQ(drawnIn(5), 5);

    ASSERT_TRUE(phone.runUntil([&] { return phone.log().contains("Scroll done"); }, 3000));
    EXPECT_EQ(phone.app().fps.FpsInteger, 0);
    EXPECT_EQ(controller("Inbox").scrollNum, 0);
    View& inbox = phone.view("Canvas/Inbox");
    // Stopping also clears what could start the area again: moved content counts as a start even
    // without velocity, as the step table shows.
    EXPECT_EQ(inbox.velocity, Vec2{});
    EXPECT_FALSE(inbox.contentMoved);
    EXPECT_NEAR(inbox.normalizedPosition.y, 0.1f, 1e-3);
    // IsScroll follows FpsInteger only when the policy next decides, so one more frame has to run
    // before it is checked.
    phone.frame();
    EXPECT_FALSE(phone.app().fps.IsScroll);
    EXPECT_EQ(drawnIn(30), 3) << "back to the low rate";
}

TEST_F(ScrollSceneTest, SeveralMovingAreasKeepFullRateUntilTheLastStops) {
    // The inbox gets a head start of two frames, so that it is the first to stop.
    phone.scroll("Canvas/Inbox", 0, 0.9f);
    phone.frame();
    phone.frame();
    phone.scroll("Canvas/Friends", 0, 0.0f);
    phone.frame();
    EXPECT_EQ(phone.app().fps.FpsInteger, 2);
    // The first one stops; the second still moves.
    ASSERT_TRUE(phone.runUntil([&] { return controller("Inbox").scrollNum == 0; }, 3000));
    // One area gave back its share and the other still holds its own: 2 becomes 1, and drawing
    // stays at full rate.
    EXPECT_EQ(phone.app().fps.FpsInteger, 1);
    EXPECT_EQ(drawnIn(1), 1);
    ASSERT_TRUE(phone.runUntil([&] { return phone.app().fps.FpsInteger == 0; }, 3000));
    EXPECT_EQ(controller("Friends").scrollNum, 0);
}

TEST_F(ScrollSceneTest, HidingAMovingAreaTakesItOutOfTheCountButNeverBelowZero) {
    phone.scroll("Canvas/Inbox", 0, 0.0f);
    phone.scroll("Canvas/Friends", 0, 0.0f);
    phone.frame();
    ASSERT_EQ(phone.app().fps.FpsInteger, 2);
    // A hidden area gives its share back at once, without waiting for its movement to die down,
    // and clears its own scrollNum so that it cannot give it back twice.
    phone.view("Canvas/Inbox").setActive(false);
    EXPECT_EQ(phone.app().fps.FpsInteger, 1);
    EXPECT_EQ(controller("Inbox").scrollNum, 0);
    // An area at rest that is hidden leaves the other's count alone.
    phone.view("Canvas/History").setActive(false);
    EXPECT_EQ(phone.app().fps.FpsInteger, 1);
    phone.view("Canvas/Friends").setActive(false);
    EXPECT_EQ(phone.app().fps.FpsInteger, 0);
    phone.app().fps.FpsInteger = 0;
    // Shown and hidden with no frame between, the area was never counted in again. It has nothing
    // to give back, and the total stays at 0 instead of going to -1.
    phone.view("Canvas/Inbox").setActive(true);
    phone.view("Canvas/Inbox").setActive(false);
    EXPECT_EQ(phone.app().fps.FpsInteger, 0);
}

TEST_F(ScrollSceneTest, APagingListSnapsToItsTargetPageWhenTheMovementDiesDown) {
    Pager& pager = *phone.view("Canvas/History").get<Pager>();
    // Page 2 lies at position 1, while the scroll below aims at 0.7: the list must end on the page
    // and not where the glide was heading.
    pager.toIndex = 2;
    phone.view("Canvas/History").normalizedPosition = {0, 1};
    phone.scroll("Canvas/History", 0.7f, 1);
    ASSERT_TRUE(phone.runUntil([&] { return phone.log().contains("Scroll done"); }, 3000));
    // Exactly one snap, made when the movement ended.
    EXPECT_THAT(pager.snaps, ::testing::ElementsAre(1.f));
    EXPECT_FLOAT_EQ(phone.view("Canvas/History").normalizedPosition.x, 1.f);
    // More frames after the snap: a glide still running would draw the list back towards 0.7.
    phone.run(200);
    EXPECT_FLOAT_EQ(phone.view("Canvas/History").normalizedPosition.x, 1.f)
        << "the stopped glide does not pull the list off its page";
}

}  // namespace
}  // namespace qv::test
