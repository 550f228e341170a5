// The animation protocol: "Animation Speed" and the player speed drive a clip,
// and events at its start, middle and end points fire in both directions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/View.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The clip has length 1, so time and normalized time are the same number. SetUp puts one event at
// each of the points 0, 0.5 and 1, and the order of names in fired is the order of play. take()
// empties the list, so each check sees only what fired since the last one.
struct AnimatorTest : ::testing::Test {
    Animator anim{1.0f};
    std::vector<std::string> fired;
    void SetUp() override {
        anim.addEvent(0.f, [this] { fired.push_back("start"); });
        anim.addEvent(0.5f, [this] { fired.push_back("mid"); });
        anim.addEvent(1.f, [this] { fired.push_back("end"); });
    }
    std::vector<std::string> take() { return std::exchange(fired, {}); }
};

TEST_F(AnimatorTest, ForwardPlayFiresStartMiddleAndEndOnceAndRestsAtTheEnd) {
    // The three steps reach 0.1, then 0.6, then 1.1, which is cut to 1. The start event fires on
    // leaving 0, not on being set there.
    anim.advance(0.1f);
    EXPECT_THAT(take(), ElementsAre("start"));
    anim.advance(0.5f);
    EXPECT_THAT(take(), ElementsAre("mid"));
    anim.advance(0.5f);
    EXPECT_THAT(take(), ElementsAre("end"));
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.f);
    anim.advance(0.5f);
    EXPECT_THAT(take(), IsEmpty()) << "a clip resting at its end does not fire again";
    EXPECT_FALSE(anim.playing());
}

TEST_F(AnimatorTest, BackwardPlayFiresFromTheEndPointDownToTheStartPoint) {
    // Jumping to a time fires nothing by itself. The first step back, to 0.8, passes the end
    // point; the second would reach -1.2 and is held at 0 after passing 0.5 and 0.
    anim.setTime(1.f);
    anim.setFloat("Animation Speed", -1);
    EXPECT_TRUE(anim.playing());
    anim.advance(0.2f);
    EXPECT_THAT(take(), ElementsAre("end")) << "leaving the end point backwards passes its event";
    anim.advance(2.f);
    EXPECT_THAT(take(), ElementsAre("mid", "start"));
    EXPECT_FLOAT_EQ(anim.time(), 0.f);
}

TEST_F(AnimatorTest, OneLongFrameFiresEveryCrossedEventInPlayOrder) {
    anim.advance(5.f);
    EXPECT_THAT(take(), ElementsAre("start", "mid", "end"));
}

TEST_F(AnimatorTest, PlayerSpeedZeroFreezesAndParameterScalesTheRate) {
    anim.speed = 0;
    anim.advance(1.f);
    EXPECT_THAT(take(), IsEmpty());
    EXPECT_FLOAT_EQ(anim.time(), 0.f);
    anim.speed = 1;
    anim.setFloat("Animation Speed", 0.5f);
    anim.advance(0.5f);
    // The two speeds multiply: 0.5 elapsed × player speed 1 × parameter 0.5 = 0.25. A parameter
    // that was never set reads as 0.
    EXPECT_FLOAT_EQ(anim.time(), 0.25f);
    EXPECT_FLOAT_EQ(anim.getFloat("missing"), 0.f);
}

TEST_F(AnimatorTest, AnEventThatStopsTheClipHoldsItAtItsPoint) {
    // Registered between "mid" and "also mid" at the same point. The stop takes effect only after
    // all events of that point have fired, and the rest of the 5 is dropped.
    anim.addEvent(0.5f, [this] { anim.speed = 0; });
    anim.addEvent(0.5f, [this] { fired.push_back("also mid"); });
    anim.advance(5.f);
    EXPECT_THAT(take(), ElementsAre("start", "mid", "also mid"))
        << "events at the same point still fire, the end is not reached";
    EXPECT_FLOAT_EQ(anim.time(), 0.5f);
    anim.advance(1.f);
    EXPECT_THAT(take(), IsEmpty());
    anim.speed = 1;
    anim.advance(1.f);
    EXPECT_THAT(take(), ElementsAre("end")) << "moving on from a point does not refire it";
}

TEST_F(AnimatorTest, AnEventThatTurnsTheClipAroundHoldsItThere) {
    anim.addEvent(1.f, [this] {  // as a screen's end-point stop
        // On the way back the parameter is -1, so the event returns here and does not stop the
        // clip a second time.
        if (anim.getFloat("Animation Speed") != 1) return;
        anim.setFloat("Animation Speed", -1);
        anim.speed = 0;
    });
    anim.advance(2.f);
    EXPECT_FLOAT_EQ(anim.time(), 1.f);
    take();
    anim.speed = 1;
    // From 1 back to 0.4: the end point is passed again and so is 0.5, but not the start.
    anim.advance(0.6f);
    EXPECT_THAT(take(), ElementsAre("end", "mid"));
}

TEST(AnimatorOnViewTest, TheClipPlaysOnlyWhileItsViewIsShownAndRestartsWhenShown) {
    View root("");
    View& panel = root.addChild("Panel");
    Animator& anim = panel.addAnimator(1.f);
    int ends = 0;
    anim.addEvent(1.f, [&] { ++ends; });
    root.makeLive();
    root.runUpdate(0.6f);
    EXPECT_FLOAT_EQ(anim.time(), 0.6f);
    panel.setActive(false);
    root.runUpdate(0.6f);
    EXPECT_FLOAT_EQ(anim.time(), 0.6f) << "a hidden view's clip does not move";
    panel.setActive(true);
    // Had the clip resumed, the time would still be 0.6.
    EXPECT_FLOAT_EQ(anim.time(), 0.f) << "showing the view plays its clip from the start";
    root.runUpdate(1.f);
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace qv::test
