// Pointer and keyboard routing: hit-testing, clicks, toggles, the text editor,
// scroll drags and flings, and the input state the frame-rate policy reads.
#include <SDL.h>
#include <gtest/gtest.h>

#include "TestScene.h"
#include "desktop/InputRouter.h"
#include "desktop/SoftwareSurface.h"

namespace qv::desktop {
namespace {

using namespace testing;

// Sends pointer, wheel and key events to InputRouter and checks what reaches the views, without
// opening a window. Clicks and toggles can be checked right after the events. Text goes through
// EditorRig, which runs frames so that the editor in the surface can take the router's input and
// report back. Scrolling goes through ScrollScene, which records row clicks and scroll
// notifications. The scene owns the views, and the tests keep plain pointers into it; the last
// test leaves the router out and counts how often the frame loop draws.
const Color kBlue = Color::rgb255(85, 122, 157);

// Screen point (top-left origin, y down) of a root-level position (centre origin, y up).
Vec2 at(float x, float y) {
    // Subtracting y turns the axis over: at(0, 100) is a point 100 above the middle of the screen.
    return {kScreenWidth / 2 + x, kScreenHeight / 2 - y};
}

struct Tap {
    View* view;
    int count = 0;
};

TEST(HitTest, ClickGoesToTheTopMostInteractableView) {
    std::map<std::string, int> clicks;
    View* disabled = nullptr;
    View* popup = nullptr;
    auto app = appWithScene([&](View& root) {
        // Counts clicks under the view's name, so the names in this scene have to differ. The
        // inner capture of v refers to the View itself, which lives on in the scene after this
        // lambda has returned.
        auto counted = [&](View& v) { ui::onClick(v, [&clicks, &v] { ++clicks[v.name]; }); };
        counted(ui::button(root, "Under", "", {0, 200}, {300, 100}, kBlue));
        counted(ui::button(root, "Over", "", {50, 200}, {100, 100}, kBlue));  // drawn later: on top
        counted(ui::button(root, "WithIcon", "", {0, 0}, {200, 80}, kBlue));
        // Has no click handler and lies inside the button, at the very point that is tapped later,
        // so the click has to travel up to its parent.
        View& icon = ui::panel(root.at("WithIcon"), "Icon", ui::kWhite, {-60, 0}, {30, 30});
        (void)icon;
        counted(ui::button(root, "Behind", "", {0, -200}, {300, 100}, kBlue));
        // A sibling of "Behind" and not its child. It takes the click as the top view, and there
        // is no button above it in the tree to pass the click on to.
        View& cover = ui::panel(root, "Cover", ui::kWhite, {0, -200}, {300, 100});
        (void)cover;
        counted(ui::button(root, "UnderDisabled", "", {0, -320}, {300, 60}, kBlue));
        disabled = &ui::button(root, "Disabled", "", {0, -320}, {300, 60}, kBlue);
        // The disabled button gets a handler as well; without one, an empty map would not show
        // that its click was held back.
        counted(*disabled);
        popup = &ui::popup(root, "Popup");
        counted(ui::button(*popup, "PopupOk", "", {0, 300}, {100, 50}, kBlue));
        // After the pop-up in the tree, like the tab bar after a page's pop-up.
        counted(ui::button(root, "TabBar", "", {0, -390}, {390, 60}, kBlue));
    });
    disabled->interactable = false;  // it lies on top of "UnderDisabled"
    InputRouter router(*app);
    auto tap = [&](Vec2 p) {
        router.pointerDown(p);
        router.pointerUp(p);
    };
    struct Case {
        const char* what;
        Vec2 point;
        const char* expect;  // button that clicks, or "" for none
    } cases[] = {
        {"overlapping: the later one wins", at(50, 200), "Over"},
        {"outside the top one: the one under", at(-100, 200), "Under"},
        {"a child panel passes the click to its button", at(-60, 0), "WithIcon"},
        {"a panel over a button takes the click", at(0, -200), ""},
        {"a disabled button takes the click and does nothing", at(0, -320), ""},
        {"empty space", at(0, 380), ""},
    };
    for (const Case& c : cases) {
        clicks.clear();
        tap(c.point);
        if (*c.expect) {
            // Looking up a missing name with [] adds it with 0. If a wrong button clicks, this
            // line fails and the size below becomes 2.
            EXPECT_EQ(clicks[c.expect], 1) << c.what;
            EXPECT_EQ(clicks.size(), 1u) << c.what;
        } else {
            EXPECT_TRUE(clicks.empty()) << c.what;
        }
    }

    // The pop-up was hidden during the cases above, which is why the buttons behind it could be
    // reached.
    popup->setActive(true);
    clicks.clear();
    tap(at(50, 200));
    EXPECT_TRUE(clicks.empty()) << "nothing behind a shown pop-up is reachable";
    tap(at(0, -390));
    EXPECT_TRUE(clicks.empty()) << "the pop-up is over what comes after it in the tree too";
    tap(at(0, 300));
    EXPECT_EQ(clicks["PopupOk"], 1);
}

TEST(HitTest, ReleaseAwayFromTheButtonCancelsTheClick) {
    int clicks = 0;
    auto app = appWithScene([&](View& root) {
        ui::onClick(ui::button(root, "B", "", {0, 0}, {200, 80}, kBlue), [&] { ++clicks; });
    });
    InputRouter router(*app);
    // Down in the middle of the button, up at 150 above it. The button is 80 high and reaches only
    // 40 above its middle, so the release is well outside.
    router.pointerDown(at(0, 0));
    EXPECT_EQ(router.interaction().pressed, app->scenes().root()->find("B")) << "pressed look";
    router.pointerMove(at(0, 150));
    router.pointerUp(at(0, 150));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(router.interaction().pressed, nullptr);
}

TEST(HitTest, ToggleFlipsOnTap) {
    std::vector<bool> seen;
    View* t = nullptr;
    auto app = appWithScene([&](View& root) {
        t = &ui::toggle(root, "Vibration", {0, 0}, {60, 34});
        t->onToggle.push_back([&](bool on) { seen.push_back(on); });
    });
    InputRouter router(*app);
    for (int i = 0; i < 2; ++i) {
        router.pointerDown(at(0, 0));
        router.pointerUp(at(0, 0));
    }
    // The toggle starts off, so the first tap reports on and the second off. One entry per tap
    // also shows that press and release do not flip it twice.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(InputState, FilledForTheFrameRatePolicy) {
    auto app = appWithScene([](View& root) { ui::page(root, "Background", ui::kWhite); });
    InputRouter router(*app);
    // tick() is what copies the router's state into app->input, so every change below is followed
    // by a tick before it is checked. The second argument says whether an editor is open and comes
    // out as keyboardVisible.
    router.tick(16, false);
    EXPECT_FALSE(app->input.pointerHeld);
    router.pointerDown(at(0, 0));
    router.tick(16, false);
    EXPECT_TRUE(app->input.pointerHeld);
    router.pointerUp(at(0, 0));
    router.setTouchCount(2);
    router.tick(16, true);
    EXPECT_FALSE(app->input.pointerHeld);
    EXPECT_EQ(app->input.touchCount, 2);
    EXPECT_TRUE(app->input.keyboardVisible) << "the editor holds a field";
}

// Live frames on the software surface with the router's input, as the window runs them.
struct EditorRig {
    // Declared first and so destroyed last: the surface and the router are both built on the app
    // and have to go before it.
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<SoftwareSurface> surface;
    std::unique_ptr<InputRouter> router;
    // The order matters. tick() learns whether the last frame left an editor open, render() hands
    // the collected input to the editor, and rendered() tells the router whether the editor is
    // still open after that. Input sent between two frames therefore takes effect in the next one
    // at the earliest.
    void frame() {
        router->tick(16, surface->context().editing());
        surface->context().render(RenderMode::Live, router->interaction(), &router->feed());
        router->rendered(surface->context().editing());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Press and release without a frame between them, so the editor has to notice a key that is
    // already up again when the frame runs.
    void key(int scancode) {
        router->key(scancode, true, 0);
        router->key(scancode, false, 0);
    }
};

TEST(TextEditor, TypingUtf8AndEnterReachTheInputField) {
    std::vector<std::string> changes, ends;
    EditorRig rig;
    View* field = nullptr;
    rig.app = appWithScene([&](View& root) {
        field = &ui::input(root, "MsgInput", "Write a note", {0, 0}, {300, 50});
        field->onValueChanged.push_back([&](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.push_back([&](const std::string& t) { ends.push_back(t); });
    });
    rig.surface = std::make_unique<SoftwareSurface>(*rig.app);
    rig.router = std::make_unique<InputRouter>(*rig.app);
    rig.frame();
    rig.router->pointerDown(at(0, 0));
    rig.router->pointerUp(at(0, 0));
    // The press alone does not open the editor; frames have to run before the field is focused and
    // text has somewhere to go.
    rig.frames(3);
    EXPECT_TRUE(rig.surface->context().editing());
    EXPECT_TRUE(field->focused);
    // Two separate text events before the next frame: they have to arrive complete and in order.
    rig.router->text("Привет, ");
    rig.router->text("Ωmega é");
    rig.frames(2);
    EXPECT_EQ(field->text, "Привет, Ωmega é");
    ASSERT_FALSE(changes.empty());
    // Checks the last report only, as the number of reports depends on how the text is spread over
    // the frames.
    EXPECT_EQ(changes.back(), "Привет, Ωmega é");
    rig.key(SDL_SCANCODE_BACKSPACE);
    rig.frames(3);
    EXPECT_EQ(field->text, "Привет, Ωmega ") << "backspace removes one whole character";
    rig.key(SDL_SCANCODE_RETURN);
    rig.frames(3);
    // Exactly one entry, so Return ends the edit once, and with the text as it is after the
    // backspace.
    EXPECT_EQ(ends, (std::vector<std::string>{"Привет, Ωmega "}));
    EXPECT_FALSE(field->focused);
    EXPECT_FALSE(rig.surface->context().editing());
}

TEST(TextEditor, CharacterLimitAndPasteAndFocusLoss) {
    std::vector<std::string> ends;
    EditorRig rig;
    View* pin = nullptr;
    rig.app = appWithScene([&](View& root) {
        pin = &ui::input(root, "PinInput", "PIN", {0, 100}, {300, 50});
        pin->characterLimit = 4;
        // Does not alter the stored text: the check below still reads the plain digits from
        // pin->text.
        pin->password = true;
        pin->onEndEdit.push_back([&](const std::string& t) { ends.push_back(t); });
        ui::page(root, "Spacer", ui::kClear);
    });
    rig.surface = std::make_unique<SoftwareSurface>(*rig.app);
    rig.router = std::make_unique<InputRouter>(*rig.app);
    rig.app->clipboard->setText("987654");
    rig.frame();
    rig.router->pointerDown(at(0, 100));
    rig.router->pointerUp(at(0, 100));
    rig.frames(3);
    rig.router->text("1");
    // Lets the "1" arrive before the paste, so the clipboard text goes in behind it.
    rig.frames(1);
    // The third argument is the modifier state at the time of the event, so it is set while Ctrl
    // is down and 0 when Ctrl is let go.
    rig.router->key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
    rig.router->key(SDL_SCANCODE_V, true, KMOD_LCTRL);
    rig.router->key(SDL_SCANCODE_V, false, KMOD_LCTRL);
    rig.router->key(SDL_SCANCODE_LCTRL, false, 0);
    rig.frames(4);
    EXPECT_EQ(pin->text, "1987") << "pasted, cut at the limit of 4 characters";
    // Pressing elsewhere ends the edit.
    rig.router->pointerDown(at(0, -300));
    rig.router->pointerUp(at(0, -300));
    rig.frames(3);
    // The edit ends with the text already cut to the limit, and it is reported once.
    EXPECT_EQ(ends, (std::vector<std::string>{"1987"}));
    EXPECT_FALSE(rig.surface->context().editing());
}

// A button the end of an edit enables (Send once a note is typed) takes the
// press that ends the edit: one click, not two; the edit ends once.
TEST(TextEditor, PressThatEndsTheEditReachesTheButtonItEnables) {
    std::vector<std::string> ends;
    int sent = 0;
    EditorRig rig;
    View* field = nullptr;
    View* send = nullptr;
    rig.app = appWithScene([&](View& root) {
        field = &ui::input(root, "MsgInput", "Write a note", {0, 100}, {300, 50});
        send = &ui::button(root, "Send", "Send", {0, -100}, {200, 50}, Color::rgb255(72, 106, 138));
        // Starts unusable, so the press below can count only if the edit is ended first and the
        // handler has enabled the button.
        send->interactable = false;
        field->onEndEdit.push_back([&](const std::string& t) {
            ends.push_back(t);
            send->interactable = !t.empty();
        });
        ui::onClick(*send, [&] { ++sent; });
    });
    rig.surface = std::make_unique<SoftwareSurface>(*rig.app);
    rig.router = std::make_unique<InputRouter>(*rig.app);
    rig.frame();
    rig.router->pointerDown(at(0, 100));
    rig.router->pointerUp(at(0, 100));
    rig.frames(3);
    rig.router->text("Hallo");
    rig.frames(2);
    ASSERT_EQ(field->text, "Hallo");
    rig.router->pointerDown(at(0, -100));  // a quick click: no frame between
    rig.router->pointerUp(at(0, -100));
    // Gives the editor time to let the field go, which runs onEndEdit, and the router time to
    // deliver the click that waited for it.
    rig.frames(3);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(ends, (std::vector<std::string>{"Hallo"}));
    EXPECT_FALSE(rig.surface->context().editing());
    EXPECT_FALSE(field->focused);
}

// The end of the edit decides whether Send is usable (1 to 8 bytes here), and
// the press that ends the edit then goes to what is under the pointer: a
// button the edit leaves unusable does nothing, and the note sent is the text
// typed, even when the last keys still wait for the editor at the press.
TEST(TextEditor, PressThatEndsTheEditActsOnTheFieldsFinalRule) {
    struct Case {
        const char* what;
        const char* before;  // text in the field before this edit
        const char* typed;   // typed while editing
        int backspaces;      // then pressed while editing
        bool frameBetween;   // a frame runs between the last key and the click
        std::vector<std::string> sent;
    } cases[] = {
        {"typed, then one click", "", "Hallo", 0, true, {"Hallo"}},
        {"typed and clicked at once", "", "Hallo", 0, false, {"Hallo"}},
        {"over the limit: nothing", "Hallo", " wereld", 0, true, {}},
        {"over the limit at once: nothing", "Hallo", " wereld", 0, false, {}},
        {"emptied: nothing", "Hi", "", 2, true, {}},
        {"emptied at once: nothing", "Hi", "", 2, false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sent;
        // A new rig for each case, so no focus or waiting input is carried over from the one
        // before.
        EditorRig rig;
        View* field = nullptr;
        View* send = nullptr;
        // Captures the variable send and not its value, so the rule can be written before the
        // button exists. It must not run until the scene has been built.
        auto rule = [&](const std::string& t) { send->interactable = !t.empty() && t.size() <= 8; };
        rig.app = appWithScene([&](View& root) {
            field = &ui::input(root, "MsgInput", "Write a note", {0, 100}, {300, 50});
            send = &ui::button(root, "Send", "Send", {0, -100}, {200, 50}, kBlue);
            field->onEndEdit.push_back(rule);
            // Reads the field at the moment of the click, which shows whether the text was already
            // final when Send acted.
            ui::onClick(*send, [&] { sent.push_back(field->text); });
        });
        field->text = c.before;
        // Sets Send to fit the starting text. With "Hallo" or "Hi" it is usable before the edit,
        // so in the cases that send nothing the end of the edit has to switch it off before the
        // click arrives.
        rule(field->text);
        rig.surface = std::make_unique<SoftwareSurface>(*rig.app);
        rig.router = std::make_unique<InputRouter>(*rig.app);
        rig.frame();
        // The field reaches from -150 to 150, so 140 is still inside. With the caret elsewhere,
        // new text would land in the middle of the old and the two backspaces could leave part of
        // "Hi" behind.
        rig.router->pointerDown(at(140, 100));  // the right end: the caret after the text
        rig.router->pointerUp(at(140, 100));
        rig.frames(3);
        ASSERT_TRUE(field->focused) << c.what;
        if (*c.typed) rig.router->text(c.typed);
        for (int i = 0; i < c.backspaces; ++i) rig.key(SDL_SCANCODE_BACKSPACE);
        // Without these frames the keys and the click all wait together, and the keys have to be
        // worked off before the click is judged.
        if (c.frameBetween) rig.frames(4);
        rig.router->pointerDown(at(0, -100));
        rig.router->pointerUp(at(0, -100));
        rig.frames(6);
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_FALSE(rig.surface->context().editing()) << c.what;
        EXPECT_FALSE(field->focused) << c.what;
    }
}

TEST(TextEditor, FieldHiddenWhileEditingLetsTheEditorGo) {
    EditorRig rig;
    View* field = nullptr;
    rig.app = appWithScene([&](View& root) {
        field = &ui::input(root, "In", "", {0, 0}, {300, 50});
    });
    rig.surface = std::make_unique<SoftwareSurface>(*rig.app);
    rig.router = std::make_unique<InputRouter>(*rig.app);
    rig.frame();
    rig.router->pointerDown(at(0, 0));
    rig.router->pointerUp(at(0, 0));
    rig.frames(3);
    ASSERT_TRUE(rig.surface->context().editing());
    // Hidden directly by the app, with no press or key that would end the edit in the usual way.
    field->setActive(false);
    rig.frames(3);
    EXPECT_FALSE(rig.surface->context().editing());
    rig.router->text("lost");
    rig.frames(2);
    // Text typed after the editor let go has no field to go to and must not turn up in the hidden
    // one.
    EXPECT_EQ(field->text, "");
}

// A list of 20 rows of 60 in a 300 high area: 900 px to scroll.
struct ScrollScene {
    std::unique_ptr<AppProcess> app;
    View* scroll = nullptr;
    std::vector<Vec2> notifications;
    std::map<int, int> rowClicks;
    ScrollScene() {
        app = appWithScene([this](View& root) {
            scroll = &ui::scrollArea(root, "List", {0, 0}, {300, 300});
            View& rows = ui::node(scroll->at("Viewport"), "Rows", {0, 0}, {300, 300});
            for (int i = 0; i < 20; ++i) {
                // Row 0 has its centre at 120 and its top at 150, the upper edge of the area. Each
                // further row lies 60 lower, so the last one ends at -1050.
                View& row = ui::button(rows, "Row" + std::to_string(i), "", {0, 120 - 60.f * i},
                                       {300, 60}, kBlue, ui::kWhite, 0);
                // This handler and the one for scrolling keep this, so a ScrollScene has to stay
                // where it was built; the tests hold it as a local.
                ui::onClick(row, [this, i] { ++rowClicks[i]; });
            }
            scroll->onScroll.push_back([this](Vec2 p) { notifications.push_back(p); });
        });
    }
    // Makes a new layout on each call, so it gives the row's top edge for the present scroll
    // position, measured from the top of the screen.
    float rowTop(int i) {
        SceneLayout l = layoutScene(*app->scenes().root());
        return l.find(scroll->find("Viewport/Rows/Row" + std::to_string(i)))->rect.y;
    }
};

TEST(ScrollArea, NormalisedPositionMovesTheContent) {
    ScrollScene s;
    SceneLayout l = layoutScene(*s.app->scenes().root());
    const ScrollGeometry& g = l.scrolls.at(s.scroll);
    EXPECT_FLOAT_EQ(g.rangeY, 20 * 60 - 300);
    // The area is 300 high around the middle of an 844 high screen: 422 - 150 = 272.
    EXPECT_FLOAT_EQ(s.rowTop(0), 272) << "(0, 1): the first row at the top of the area";
    s.scroll->normalizedPosition = {0, 0};
    EXPECT_FLOAT_EQ(s.rowTop(19), 272 + 300 - 60) << "(0, 0): the last row at the bottom";
    // A row scrolled out of the area cannot be clicked through it.
    InputRouter router(*s.app);
    // Row 0 was at this point before the scroll. The content has moved by 900, which is 15 rows of
    // 60, so row 15 is there now.
    router.pointerDown(at(0, 120));
    router.pointerUp(at(0, 120));
    EXPECT_EQ(s.rowClicks.count(0), 0u);
    EXPECT_EQ(s.rowClicks[15], 1);
}

TEST(ScrollArea, DragMovesFlingsAndSettles) {
    ScrollScene s;
    InputRouter router(*s.app);
    VirtualClock& clock = *s.app->virtualClock();
    int begun = 0, ended = 0;
    s.scroll->onBeginDrag.push_back([&] { ++begun; });
    s.scroll->onEndDrag.push_back([&] { ++ended; });
    router.pointerDown(at(0, 0));
    EXPECT_EQ(begun, 0) << "a press is not a drag yet";
    for (int i = 1; i <= 5; ++i) {
        // The time has to move along with the finger, as the fling afterwards lives on the speed
        // of these moves: 20 px in 16 ms.
        clock.advance(16);
        router.pointerMove(at(0, 20.f * i));  // finger moves up: content follows
    }
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(s.rowClicks.empty()) << "a drag is not a click";
    const float afterDrag = s.scroll->normalizedPosition.y;
    // Five moves of 20 make 100 px out of a range of 900, counted down from 1 at the top: about
    // 0.889.
    EXPECT_NEAR(afterDrag, 1 - 100.f / 900.f, 1e-4);
    EXPECT_GT(s.scroll->velocity.y, 0) << "content moving up";
    EXPECT_TRUE(s.scroll->contentMoved);
    router.pointerUp(at(0, 100));
    EXPECT_TRUE(s.rowClicks.empty());
    EXPECT_EQ(ended, 1) << "let go, before the fling plays";
    // The bound of 400 ticks, or 6.4 s, makes a fling that does not settle fail the check below
    // instead of hanging the test.
    for (int i = 0; i < 400 && router.busy(); ++i) {
        clock.advance(16);
        router.tick(16, false);
    }
    EXPECT_FALSE(router.busy()) << "the fling dies down";
    // The position falls towards 0 at the bottom, so a smaller value means the content went on in
    // the direction of the drag.
    EXPECT_LT(s.scroll->normalizedPosition.y, afterDrag) << "and carried the content on";
    EXPECT_EQ(s.scroll->velocity, (Vec2{0, 0}));
    // The last notification is a tiny move, so listeners see the movement stop.
    ASSERT_GE(s.notifications.size(), 2u);
    const Vec2 a = s.notifications[s.notifications.size() - 2], b = s.notifications.back();
    EXPECT_LT(std::abs(a.y - b.y), 1e-4f);
    // Together with the line above: the last notification reports a real change, however small,
    // and not the same position twice.
    EXPECT_NE(a.y, b.y);
}

TEST(ScrollArea, FlingIntoTheEndStopsThere) {
    ScrollScene s;
    InputRouter router(*s.app);
    s.scroll->velocity = {0, -5000};  // towards the top, where it already is
    router.wheel(at(0, 0), 1);
    for (int i = 0; i < 100 && router.busy(); ++i) router.tick(16, false);
    EXPECT_FALSE(router.busy());
    // 1 is the top end of the range, and neither the speed set above nor the wheel step may leave
    // the content beyond it.
    EXPECT_NEAR(s.scroll->normalizedPosition.y, 1, 1e-3);
}

TEST(FramePolicy, FrameNotDrawnCostsNoRendering) {
    auto app = appWithScene([](View& root) { ui::page(root, "Background", ui::kWhite); });
    SoftwareSurface surface(*app);
    // The loop calls draw for the frames it decides to draw, so both counters below have to agree.
    app->loop().draw = [&] { surface.capture(); };
    app->loop().renderFrameInterval = 10;
    app->loop().runFor(1000);  // 60 frames
    // Every tenth of 60 frames is drawn, which makes 6. With the interval at 1, the 500 ms that
    // follow add all of their 30 frames.
    EXPECT_EQ(surface.context().renders(), 6u);
    EXPECT_EQ(app->loop().framesDrawn(), 6u);
    app->loop().renderFrameInterval = 1;
    app->loop().runFor(500);
    EXPECT_EQ(surface.context().renders(), 6u + 30u);
}

}  // namespace
}  // namespace qv::desktop
