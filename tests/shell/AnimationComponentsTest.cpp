// The animation protocol of the screens: clips rest at their end points with
// the flags right, in both directions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Effects.h"
#include "platform/engine/Ui.h"
#include "shell/fps/AnimationControl.h"
#include "shell/fps/AnimationOnDisable.h"
#include "shell/fps/EditFriendAnimationControl.h"
#include "shell/fps/FpsController.h"
#include "shell/fps/GroupAniBehaviour.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

// A test assigns build first and then calls load, which registers it as scene 0 and loads that
// scene; loading with build still empty would throw from the std::function. fps refers into the
// app that phone owns, so phone has to stay declared above it.
struct AnimSceneTest : ::testing::Test {
    Phone phone{PhoneOptions{.registerAppScenes = false}};
    FrameRateFlags& fps = phone.app().fps;
    std::function<void(View& canvas, AppProcess& app)> build;
    void load() {
        phone.app().scenes().registerScene(
            0, [this](View& root, AppProcess& app) { build(ui::page(root, "Canvas"), app); });
        phone.load(0);
    }
    // The pointer is followed unchecked: path must name a view that was given an animator.
    Animator& anim(const std::string& path) { return *phone.view(path).animator(); }
};

// Hidden at rest by code (not by its back animation) and shown again, a screen
// plays forward and stays, instead of playing backward into hiding itself.
TEST_F(AnimSceneTest, AScreenHiddenAtRestOpensForwardAgain) {
    build = [](View& canvas, AppProcess& app) {
        View& screen = ui::page(canvas, "Screen");
        screen.setActive(false);
        addScreenAnimation(screen, app, 0.3f);
    };
    load();
    // The second round is the one that matters: by then the screen has been hidden at its end
    // point, with the direction for a back play already set.
    for (int round = 0; round < 2; ++round) {
        // Raised by hand in each round, so that finding it lowered shows the forward play really
        // arrived at its end.
        fps.IsBurning = true;
        phone.view("Canvas/Screen").setActive(true);
        // The clip lasts 300 ms, so 400 ms carries it past its end and leaves some frames at rest.
        phone.run(400);
        EXPECT_TRUE(phone.shown("Canvas/Screen")) << "round " << round;
        EXPECT_FALSE(fps.IsBurning) << "round " << round;
        EXPECT_FALSE(fps.IsPlayingAnimation) << "round " << round;
        phone.view("Canvas/Screen").setActive(false);
    }
}

TEST_F(AnimSceneTest, AScreenPlaysInRestsAndPlaysBackToHidden) {
    build = [](View& canvas, AppProcess& app) {
        View& grey = ui::panel(canvas, "Background", ui::kBlack, {}, {390, 844});
        grey.setActive(false);
        View& screen = ui::page(canvas, "Screen");
        screen.setActive(false);
        addScreenAnimation(screen, app, 0.3f).BackgroundPanel = &grey;
    };
    load();
    fps.IsBurning = true;  // a message was open
    phone.view("Canvas/Screen").setActive(true);
    // Activating the screen shows its background at once, before any frame has run.
    EXPECT_TRUE(phone.shown("Canvas/Background"));
    phone.frame();
    EXPECT_TRUE(fps.IsPlayingAnimation) << "the start point of a forward play raises the flag";
    phone.run(400);
    Animator& a = anim("Canvas/Screen");
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_FALSE(fps.IsBurning) << "the end of a forward screen animation clears IsBurning";
    // At rest speed is 0, while the parameter already holds the direction of the next play: -1 at
    // the end point, 1 after the return to the start point.
    EXPECT_EQ(a.getFloat("Animation Speed"), -1);
    EXPECT_EQ(a.speed, 0);
    EXPECT_FALSE(phone.shown("Canvas/Background"));
    EXPECT_TRUE(phone.shown("Canvas/Screen"));

    auto& control = *phone.view("Canvas/Screen").get<AnimationControl>();
    // The call raises the flag by itself. The next frame then passes the end point a second time,
    // now backwards, and must not lower the flag as the forward arrival did.
    control.StartBackAnimation();
    EXPECT_TRUE(fps.IsPlayingAnimation);
    phone.frame();
    EXPECT_TRUE(fps.IsPlayingAnimation) << "leaving the end point backwards keeps the flag";
    phone.run(400);
    EXPECT_FALSE(phone.shown("Canvas/Screen"));
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_EQ(a.getFloat("Animation Speed"), 1);
    EXPECT_EQ(a.speed, 0);

    // Shown again, it plays forward again.
    phone.view("Canvas/Screen").setActive(true);
    phone.frame();
    EXPECT_TRUE(fps.IsPlayingAnimation);
    phone.run(400);
    EXPECT_FALSE(fps.IsPlayingAnimation);
}

TEST_F(AnimSceneTest, BackBeforeTheForwardPlayArrivedStillHidesThePanelAtTheStartPoint) {
    build = [](View& canvas, AppProcess& app) {
        addScreenAnimation(ui::page(canvas, "Screen"), app, 1.f);
    };
    load();
    // 300 ms into a clip of 1000 ms: the end point, which would have turned the parameter to -1,
    // was not reached. The way back is about as long as the way covered, so 600 ms is enough for
    // it.
    phone.run(300);
    phone.view("Canvas/Screen").get<AnimationControl>()->StartBackAnimation();
    phone.run(600);
    EXPECT_FALSE(phone.shown("Canvas/Screen"));
    EXPECT_FALSE(fps.IsPlayingAnimation);
}

TEST_F(AnimSceneTest, ACopiedScreenAnimatesItselfNotItsTemplate) {
    build = [](View& canvas, AppProcess& app) {
        View& tmpl = ui::page(canvas, "Template");
        tmpl.setActive(false);
        addScreenAnimation(tmpl, app, 0.3f);
    };
    load();
    // The template is copied while hidden and before its clip has played, so movement seen later
    // on the copy comes from the copy's own animator.
    View& copy = View::instantiate(phone.view("Canvas/Template"), phone.view("Canvas"));
    copy.setActive(true);
    phone.run(400);
    // The back play hides the view that CurrentPanel points to; if the copy kept the template's
    // pointer, it would stay on the screen itself.
    EXPECT_EQ(copy.get<AnimationControl>()->CurrentPanel, &copy);
    EXPECT_EQ(copy.animator()->speed, 0) << "the copy rests at its end point";
    copy.get<AnimationControl>()->StartBackAnimation();
    phone.run(400);
    EXPECT_FALSE(copy.activeSelf()) << "the copy hid itself, not the template";
    EXPECT_EQ(phone.view("Canvas/Template").animator()->time(), 0.f);
}

TEST_F(AnimSceneTest, TheQrStopsLeaveIsBurningAndTheBackgroundAtTheEndPoint) {
    build = [](View& canvas, AppProcess& app) {
        View& grey = ui::panel(canvas, "Background", ui::kBlack, {}, {390, 844});
        // The background is left active here, and the QR screen plays as soon as the scene is
        // loaded.
        addScreenAnimation(ui::page(canvas, "QR"), app, 0.3f, /*qr=*/true).BackgroundPanel = &grey;
    };
    load();
    // Raised by hand to tell the two kinds of screen apart: the end point of an ordinary screen
    // clears this flag and hides the background, that of a QR screen does neither.
    fps.IsBurning = true;
    phone.run(400);
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_TRUE(fps.IsBurning);
    EXPECT_TRUE(phone.shown("Canvas/Background"));
    phone.view("Canvas/QR").get<AnimationControl>()->StartBackAnimation();
    phone.run(400);
    EXPECT_FALSE(phone.shown("Canvas/QR"));
    EXPECT_FALSE(phone.shown("Canvas/Background")) << "the QR start point hides the background";
}

TEST_F(AnimSceneTest, AnimationOnDisableKeepsTheFlagsOfItsView) {
    build = [](View& canvas, AppProcess& app) {
        View& spinner = ui::node(canvas, "Spinner");
        View& qr = ui::node(canvas, "QR");
        qr.setActive(false);
        // The view is still hidden while the switches are set, so they are all in place when the
        // test activates it.
        auto& q = qr.add<AnimationOnDisable>(app);
        q.isQR = true;
        q.isConnecting = true;
        q.isON = true;
        q.SetActiveObj = &spinner;
    };
    load();
    phone.view("Canvas/QR").setActive(true);
    // No frame runs in this test: the flags and the spinner follow directly from activating the
    // view, from the calls and from hiding it.
    EXPECT_TRUE(fps.IsPlayingAnimation);
    EXPECT_TRUE(fps.IsScroll);
    EXPECT_FALSE(phone.shown("Canvas/Spinner"));
    auto& c = *phone.view("Canvas/QR").get<AnimationOnDisable>();
    c.SetObjectOn();
    EXPECT_TRUE(phone.shown("Canvas/Spinner"));
    c.SetObjectOff();
    EXPECT_FALSE(phone.shown("Canvas/Spinner"));
    // IsScroll goes down while the view is still shown; IsPlayingAnimation is checked after the
    // view is hidden.
    c.ButtonClickFpsControl();
    EXPECT_FALSE(fps.IsScroll);
    phone.view("Canvas/QR").setActive(false);
    EXPECT_FALSE(fps.IsPlayingAnimation);
}

TEST_F(AnimSceneTest, TheGroupPickerLocksItsButtonsWhilePlaying) {
    build = [](View& canvas, AppProcess& app) {
        View& groupBtn = ui::button(canvas, "GroupBtn", "Group", {}, {80, 30}, ui::kBlack);
        View& group = ui::node(canvas, "Group");
        group.addAnimator(0.3f);
        auto& g = group.add<GroupAniBehaviour>(app);
        g.Group = &group;
        g.GroupBtn = &groupBtn;
        // Names and slots pair up by index, so TagBtn0, the last name, belongs to buttonNone.
        const char* names[] = {"TagBtn1", "TagBtn2", "TagBtn3", "TagBtn4", "TagBtn0"};
        View** slots[] = {&g.button1, &g.button2, &g.button3, &g.button4, &g.buttonNone};
        for (int i = 0; i < 5; ++i)
            *slots[i] = &ui::button(group, names[i], "", {}, {30, 30}, ui::kBlack);
        g.bindClipEvents();
        group.animator()->speed = 0;  // waits for SetAnimationSpeed
    };
    load();
    auto& g = *phone.view("Canvas/Group").get<GroupAniBehaviour>();
    // The buttons are locked by the call itself, before a frame has run, so no tap can slip in
    // between the call and the first step of the clip.
    g.SetAnimationSpeed();
    for (View* b : {g.GroupBtn, g.button1, g.buttonNone}) EXPECT_FALSE(b->interactable);
    phone.frame();
    EXPECT_TRUE(fps.IsPlayingAnimation);
    phone.run(400);
    EXPECT_FALSE(fps.IsPlayingAnimation);
    for (View* b : {g.GroupBtn, g.button1, g.button2, g.button3, g.button4, g.buttonNone})
        EXPECT_TRUE(b->interactable);
    Animator& a = anim("Canvas/Group");
    EXPECT_EQ(a.getFloat("Animation Speed"), -1);
    EXPECT_EQ(a.speed, 0);

    // The same call opens and closes. The first arrival left the parameter at -1, so this time the
    // clip runs back to its start, where the group is hidden, the buttons are usable and the
    // parameter is 1 again.
    g.SetAnimationSpeed();  // plays back now
    phone.run(400);
    EXPECT_FALSE(phone.shown("Canvas/Group"));
    EXPECT_TRUE(g.button4->interactable);
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_EQ(a.getFloat("Animation Speed"), 1);
}

TEST_F(AnimSceneTest, TheEditFriendPanelOpensToItsMidpointEditsToTheEndAndCloses) {
    build = [](View& canvas, AppProcess& app) {
        View& grey = ui::panel(canvas, "Backgroundgrey", ui::kBlack, {}, {390, 844});
        View& panel = ui::page(canvas, "EditFriend");
        panel.setActive(false);
        // One clip with two halves of 300 ms: up to the midpoint the panel opens, from there to
        // the end it changes to editing.
        panel.addAnimator(0.6f);
        auto& e = panel.add<EditFriendAnimationControl>(app);
        e.FriendNameEdit = &ui::input(panel, "NameInput", "", {}, {200, 40});
        e.QuitBtn = &ui::button(panel, "QuitBtn", "", {}, {10, 10}, ui::kBlack);
        e.EditBtn = &ui::button(panel, "EditBtn", "", {}, {10, 10}, ui::kBlack);
        e.DeleteBtn = &ui::button(panel, "DeleteBtn", "", {}, {10, 10}, ui::kBlack);
        e.SaveBtn = &ui::button(panel, "SaveBtn", "", {}, {10, 10}, ui::kBlack);
        e.CurrentPanel = &panel;
        e.Backgroundgrey = &grey;
        e.bindClipEvents();
    };
    load();
    phone.view("Canvas/EditFriend").setActive(true);
    auto& e = *phone.view("Canvas/EditFriend").get<EditFriendAnimationControl>();
    Animator& a = anim("Canvas/EditFriend");
    EXPECT_TRUE(fps.IsBurning);
    EXPECT_TRUE(fps.IsPlayingAnimation);
    EXPECT_FALSE(e.FriendNameEdit->interactable);

    // 500 ms is longer than one half but shorter than the clip. Without the stop at the midpoint
    // the clip would stand at 500 / 600, about 0.83.
    phone.run(500);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f) << "rests at the midpoint";
    EXPECT_EQ(a.speed, 0);
    EXPECT_TRUE(e.EditBtn->interactable);
    EXPECT_FALSE(e.IsAnimationDone);

    // Nothing else is called here: the panel notices the usable field on its own and plays on from
    // 0.5 to 1.
    e.FriendNameEdit->interactable = true;  // the edit button opens the name field
    phone.run(500);
    EXPECT_TRUE(e.FriendEditEnabled);
    EXPECT_TRUE(e.IsAnimationDone);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 1.f);
    EXPECT_EQ(a.getFloat("Animation Speed"), -1);
    EXPECT_FALSE(e.SaveBtn->interactable);

    // The field is locked before the back play, because a usable one is what sends the clip from
    // the midpoint to the end.
    e.FriendNameEdit->interactable = false;
    e.EditStartBackAnimation();
    EXPECT_FALSE(e.FriendEditEnabled);
    phone.run(500);
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.5f) << "playing back stops at the midpoint again";

    // The back play has just stopped at the midpoint. After this call the restarted clip goes on
    // to the start instead; speed 1 only sets it moving, and the parameter, -1 since the end
    // point, gives the direction.
    e.BackFromMidTrue();
    a.speed = 1;
    phone.run(500);
    EXPECT_FALSE(phone.shown("Canvas/EditFriend"));
    EXPECT_FALSE(phone.shown("Canvas/Backgroundgrey"));
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_FALSE(fps.IsBurning) << "closed, the panel lowers both its flags";
}

// Closed at its end point (the name being edited) and opened again, the panel
// plays forward to its midpoint with its buttons usable.
TEST_F(AnimSceneTest, TheEditFriendPanelClosedWhileEditingOpensAgainUsable) {
    build = [](View& canvas, AppProcess& app) {
        View& panel = ui::page(canvas, "EditFriend");
        panel.setActive(false);
        panel.addAnimator(0.6f);
        panel.add<ViewMotion>(ViewMotion::None);
        auto& e = panel.add<EditFriendAnimationControl>(app);
        e.FriendNameEdit = &ui::input(panel, "NameInput", "", {}, {200, 40});
        // The four buttons share one name, so the test reaches them through the fields and not by
        // path.
        for (View** b : {&e.QuitBtn, &e.EditBtn, &e.DeleteBtn, &e.SaveBtn})
            *b = &ui::button(panel, "Btn", "", {}, {10, 10}, ui::kBlack);
        // The panel serves as its own background, since this test checks nothing about a separate
        // one.
        e.CurrentPanel = e.Backgroundgrey = &panel;
        e.bindClipEvents();
    };
    load();
    View& panel = phone.view("Canvas/EditFriend");
    auto& e = *panel.get<EditFriendAnimationControl>();
    panel.setActive(true);
    phone.run(500);
    e.FriendNameEdit->interactable = true;
    phone.run(500);
    // The rest only makes sense from the end point, so the test stops here if the clip has not
    // arrived.
    ASSERT_TRUE(e.IsAnimationDone);
    ASSERT_FALSE(e.SaveBtn->interactable) << "locked at the end point";
    // Hidden directly, with no back play to pass the start point: hiding alone has to lower both
    // flags.
    panel.setActive(false);
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_FALSE(fps.IsBurning);

    panel.setActive(true);
    // Checked before a frame runs: the lock set at the end point is lifted by the activation, not
    // by the clip.
    EXPECT_TRUE(e.SaveBtn->interactable);
    phone.run(500);
    EXPECT_FLOAT_EQ(panel.animator()->normalizedTime(), 0.5f) << "rests at the midpoint again";
    EXPECT_TRUE(e.EditBtn->interactable);
    // Hiding from the midpoint must lower the flags just as hiding from the end point did.
    panel.setActive(false);
    EXPECT_FALSE(fps.IsPlayingAnimation);
    EXPECT_FALSE(fps.IsBurning);
}

// Hidden while its forward clip plays, a screen lowers the flag its start
// raised: the idle rate returns.
TEST_F(AnimSceneTest, AScreenHiddenWhileOpeningLowersItsFlag) {
    build = [](View& canvas, AppProcess& app) {
        // The controller turns the flags into renderFrameInterval, which this test reads at its
        // end.
        canvas.add<FpsController>(app);
        View& popup = ui::popup(canvas, "Popup");
        addScreenAnimation(popup, app, 0.3f);
    };
    load();
    phone.view("Canvas/Popup").setActive(true);
    // A third of the 300 ms clip, so the screen is hidden between its start and end points.
    phone.run(100);
    ASSERT_TRUE(fps.IsPlayingAnimation);
    phone.view("Canvas/Popup").setActive(false);
    EXPECT_FALSE(fps.IsPlayingAnimation);
    // Longer than the clip would have needed. With the flag still raised the interval would stay
    // at 1.
    phone.run(400);
    EXPECT_EQ(phone.app().loop().renderFrameInterval, FpsController::kIdleFrameInterval);
}

}  // namespace
}  // namespace qv::test
