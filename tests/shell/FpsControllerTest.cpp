// The frame-rate policy: 1 frame in 10 when idle, every frame while any flag is
// raised or the user types or touches, and the policy start of every scene.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/fps/FpsController.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

// Each case changes a single input from its resting value and names the interval that must follow:
// 10 draws one frame in ten, 1 draws every frame.
TEST(FpsPolicyTest, DrawsEveryFrameWhileAnythingMovesOrIsTouched) {
    struct Case {
        const char* what;
        void (*raise)(FrameRateFlags&, InputState&);
        int interval;
    };
    const Case cases[] = {
        {"idle", [](FrameRateFlags&, InputState&) {}, 10},
        {"IsPlayingAnimation", [](FrameRateFlags& f, InputState&) { f.IsPlayingAnimation = true; },
         1},
        {"IsBurning", [](FrameRateFlags& f, InputState&) { f.IsBurning = true; }, 1},
        {"IsQROn", [](FrameRateFlags& f, InputState&) { f.IsQROn = true; }, 1},
        {"IsInfiniteScroll", [](FrameRateFlags& f, InputState&) { f.IsInfiniteScroll = true; }, 1},
        {"FpsInteger", [](FrameRateFlags& f, InputState&) { f.FpsInteger = 2; }, 1},
        {"keyboard", [](FrameRateFlags&, InputState& i) { i.keyboardVisible = true; }, 1},
        {"pointer held", [](FrameRateFlags&, InputState& i) { i.pointerHeld = true; }, 1},
        {"finger", [](FrameRateFlags&, InputState& i) { i.touchCount = 1; }, 1},
        // IsScroll is recomputed from FpsInteger every frame: a stray write lasts
        // until the next decision only.
        {"IsScroll without a moving area",
         [](FrameRateFlags& f, InputState&) { f.IsScroll = true; }, 10},
        {"negative FpsInteger", [](FrameRateFlags& f, InputState&) { f.FpsInteger = -1; }, 10},
    };
    for (const Case& c : cases) {
        // Fresh state for each case, so that a flag raised by one cannot decide the next.
        FrameRateFlags flags;
        InputState input;
        c.raise(flags, input);
        EXPECT_EQ(FpsController::frameInterval(flags, input), c.interval) << c.what;
        // The decision also writes IsScroll. An FpsInteger of 2 sets it, 0 or -1 clears it, and a
        // value written by hand beforehand is lost.
        EXPECT_EQ(flags.IsScroll, flags.FpsInteger > 0) << c.what;
    }
}

// A scene with nothing but the frame-rate policy; the draw hook counts the frames that are really
// drawn, as opposed to those that merely run.
struct FpsSceneTest : ::testing::Test {
    Phone phone{PhoneOptions{.registerAppScenes = false}};
    int draws = 0;
    void SetUp() override {
        phone.app().scenes().registerScene(0, [](View& root, AppProcess& app) {
            root.addChild("Main Camera").add<FpsController>(app);
        });
        phone.app().loop().draw = [this] { ++draws; };
    }
    int drawnIn(int frames) {
        int before = draws;
        for (int i = 0; i < frames; ++i) phone.frame();
        return draws - before;
    }
};

TEST_F(FpsSceneTest, AnIdleSceneDrawsOneFrameInTenAndAnyFlagRestoresFullRateAtOnce) {
    phone.load(0);
    // 60 is a multiple of the interval, so the result is 6 wherever in its cycle of ten the count
    // begins.
    EXPECT_EQ(drawnIn(60), 6);
    EXPECT_EQ(phone.app().loop().renderFrameInterval, 10);

    phone.app().fps.IsPlayingAnimation = true;
    // The interval has to be decided before the draw of the same frame; decided after it, the
    // first moving frame could be left out.
    EXPECT_EQ(drawnIn(1), 1) << "full rate in the same frame";
    EXPECT_EQ(drawnIn(59), 59);
    phone.app().fps.IsPlayingAnimation = false;
    EXPECT_EQ(drawnIn(60), 6);

    phone.app().input.touchCount = 1;
    EXPECT_EQ(drawnIn(30), 30) << "a finger resting on the screen";
    phone.app().input.touchCount = 0;
    phone.app().input.keyboardVisible = true;
    EXPECT_EQ(drawnIn(30), 30) << "the keyboard open";
    phone.app().input.keyboardVisible = false;
    EXPECT_EQ(drawnIn(30), 3);
}

TEST_F(FpsSceneTest, EverySceneStartsWithTheFlagsDownAndVibrationOnWhenNeverSet) {
    FrameRateFlags& f = phone.app().fps;
    // Flags and loop settings are all moved away from the expected values first, so the checks can
    // only pass if loading the scene writes them.
    f.IsPlayingAnimation = f.IsBurning = f.IsQROn = f.IsScroll = f.IsInfiniteScroll = true;
    phone.app().loop().vSyncCount = 0;
    phone.app().loop().targetFrameRate = 30;
    phone.load(0);
    EXPECT_FALSE(f.anyRaised());
    EXPECT_EQ(phone.app().loop().vSyncCount, 1);
    EXPECT_EQ(phone.app().loop().targetFrameRate, 60);
    EXPECT_EQ(phone.prefs().GetInt("Vibration"), 2);
}

TEST_F(FpsSceneTest, AVibrationSwitchTheUserTurnedOffStaysOff) {
    // Only a missing setting is filled in with 2. A stored 1 must survive the load as well as a
    // stored 2.
    for (int stored : {1, 2}) {
        phone.prefs().SetInt("Vibration", stored);
        phone.load(0);
        EXPECT_EQ(phone.prefs().GetInt("Vibration"), stored);
    }
}

TEST_F(FpsSceneTest, FixedStepsKeepTheirRateWhileDrawingIsThinned) {
    phone.load(0);
    // Both counters are taken after the load, so the steps and frames of loading do not count.
    auto steps = phone.app().loop().fixedStepsRun();
    auto frames = phone.app().loop().framesRun();
    // With frames of 16 ms, 1600 ms gives 100 frames and, at 20 ms a step, 80 fixed steps. The
    // interval of 10 thins out the drawing alone.
    phone.run(1600);
    EXPECT_EQ(phone.app().loop().renderFrameInterval, 10);
    EXPECT_EQ(phone.app().loop().fixedStepsRun() - steps, 1600u / 20u);
    EXPECT_EQ(phone.app().loop().framesRun() - frames, 100u) << "every frame still runs";
}

}  // namespace
}  // namespace qv::test
