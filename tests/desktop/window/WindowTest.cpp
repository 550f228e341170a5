// A real window (run under Xvfb), driven by events pushed onto SDL's queue as
// the X server would send them: clicks, typed text, keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "desktop/DesktopWindow.h"
#include "desktop/Layout.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"
#include "tests/desktop/window/SdlEvents.h"

namespace qv::desktop {
namespace {

// Without a display the window tests have nothing to run on. Where the runner
// provides one (QV_EXPECT_DISPLAY, set by the Xvfb wrapper) a window that
// cannot open is a failure, so that a broken display never passes as skipped.
#define NO_DISPLAY()                                                                 \
    do {                                                                             \
        if (std::getenv("QV_EXPECT_DISPLAY")) FAIL() << "the window could not open"; \
        GTEST_SKIP() << "no display (run under xvfb-run)";                           \
    } while (0)

const Color kBlue = Color::rgb255(85, 122, 157);
const Color kRed = Color::rgb255(220, 30, 30);

// Plays the user: clicks the button once the window is up, then looks at the
// screen and closes the window.
struct Driver : Component {
    SDL_Window* window = nullptr;
    View* button = nullptr;
    int frames = 0, clickedAt = -1;
    int* clicks = nullptr;
    int redPixels = -1;

    void update(float) override {
        ++frames;
        if (frames == 10 && window) {
            // The button's centre: logical (195, 522), 100 below the screen's centre.
            pushClick(window, {195, 522});
        }
        if (*clicks > 0 && clickedAt < 0) clickedAt = frames;
        if (clickedAt >= 0 && frames == clickedAt + 3) {
            redPixels = 0;
            RgbPicture shot = view().isLive() ? captureNow() : RgbPicture{};
            const float s = static_cast<float>(shot.width) / 390.f;
            for (int y = static_cast<int>(502 * s); y < static_cast<int>(542 * s); ++y)
                for (int x = static_cast<int>(115 * s); x < static_cast<int>(275 * s); ++x) {
                    const size_t i = (static_cast<size_t>(y) * shot.width + x) * 3;
                    if (shot.rgb[i] > 180 && shot.rgb[i + 1] < 80) ++redPixels;
                }
        }
        if (redPixels >= 0 || frames > 600) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
    std::function<RgbPicture()> captureNow;
};

TEST(DesktopWindow, ClickPushedAtTheButtonsCoordinatesReachesIt) {
    auto app = AppProcess::inMemory();
    int clicks = 0;
    Driver* driver = nullptr;
    app->scenes().registerScene(0, [&](View& root, AppProcess& a) {
        ui::page(root, "Background", ui::kWhite);
        View& b = ui::button(root, "Go", "Go", {0, -100}, {200, 80}, kBlue);
        ui::onClick(b, [&clicks, &b] {
            ++clicks;
            b.color = kRed;
        });
        driver = &root.add<Driver>();
        driver->button = &b;
        driver->clicks = &clicks;
        driver->captureNow = [&a] { return a.screenCapture->capture(); };
    });
    app->scenes().loadSceneNow(0);
    WindowHooks hooks;
    hooks.onOpen = [&](SDL_Window* w) { driver->window = w; };
    const int rc = runWindow(*app, {}, hooks);
    if (rc == 2) NO_DISPLAY();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(driver->redPixels, 1000) << "the window shows the button turned red";
}

// Clicks its way through the real start scene, as a person would with a mouse:
// sign-up, a new PIN twice, then on to the main scene.
TEST(DesktopWindow, SignUpByMouseReachesTheMainScene) {
    auto app = AppProcess::inMemory();
    registerScenes(app->scenes());
    app->scenes().loadSceneNow(kStartScene);
    const std::string pad = "StartCanvas/Pin/PinPad/";
    std::vector<std::string> steps = {"StartCanvas/Welcome/SignUpBtn"};
    for (int round = 0; round < 2; ++round)
        for (const char* k : {"1", "2", "3", "4"}) steps.push_back(pad + k);
    steps.push_back("StartCanvas/Pin/SignUpPanel/NextSceneBtn");
    size_t next = 0;
    bool reachedMain = false;
    SDL_Window* window = nullptr;
    AppProcess* a = app.get();
    std::function<void()> step = [&] {
        View* root = a->scenes().root();
        if (root && a->scenes().activeScene() == kMainScene) {
            View* message = root->find("MainCanvas/Message");
            if (message && message->activeInHierarchy()) {
                reachedMain = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                return;
            }
        }
        if (root && next < steps.size()) {
            View* target = root->find(steps[next]);
            const SceneLayout layout = layoutScene(*root);
            const LaidOutView* item = target ? layout.find(target) : nullptr;
            // Click only what rests on screen and would take the click.
            const Vec2 centre =
                item ? Vec2{item->rect.x + item->rect.w / 2, item->rect.y + item->rect.h / 2}
                     : Vec2{};
            if (item && hitTest(layout, centre).target == target &&
                (!target->parent() || !target->parent()->animator() ||
                 !target->parent()->animator()->playing())) {
                pushClick(window, centre);
                ++next;
            }
        }
        a->scheduler().afterPersistent(250, step);
    };
    WindowHooks hooks;
    hooks.onOpen = [&](SDL_Window* w) {
        window = w;
        a->scheduler().afterPersistent(500, step);
        a->scheduler().afterPersistent(30000, [] {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
    };
    const int rc = runWindow(*app, {}, hooks);
    if (rc == 2) NO_DISPLAY();
    EXPECT_EQ(next, steps.size()) << "stopped before " << (next < steps.size() ? steps[next] : "");
    EXPECT_TRUE(reachedMain);
}

void pushKeyEvent(SDL_Window* window, Uint32 type, SDL_Scancode key, Uint16 mods) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
}

// A key, with the left Ctrl held around it when asked.
void pushKey(SDL_Window* window, SDL_Scancode key, bool ctrl = false) {
    const Uint16 mods = ctrl ? KMOD_LCTRL : KMOD_NONE;
    if (ctrl) pushKeyEvent(window, SDL_KEYDOWN, SDL_SCANCODE_LCTRL, mods);
    pushKeyEvent(window, SDL_KEYDOWN, key, mods);
    pushKeyEvent(window, SDL_KEYUP, key, mods);
    if (ctrl) pushKeyEvent(window, SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
}

// The centre of a view that rests on screen and would take a click there.
std::optional<Vec2> clickPoint(AppProcess& app, const std::string& path) {
    View* root = app.scenes().root();
    View* target = root ? root->find(path) : nullptr;
    if (!target) return std::nullopt;
    const SceneLayout layout = layoutScene(*root);
    const LaidOutView* item = layout.find(target);
    if (!item) return std::nullopt;
    const Vec2 c{item->rect.x + item->rect.w / 2, item->rect.y + item->rect.h / 2};
    for (const View* p = target; p; p = p->parent())
        if (p->animator() && p->animator()->playing()) return std::nullopt;
    if (hitTest(layout, c).target != target) return std::nullopt;
    return c;
}

// Runs the app in a window and plays steps one after the other, 150 ms apart;
// a step that returns false is tried again (what it waits for is not there
// yet). Gives up after 30 s.
struct Player {
    std::vector<std::function<bool(SDL_Window*)>> steps;
    size_t done = 0;

    int run(AppProcess& app) {
        SDL_Window* window = nullptr;
        std::function<void()> next = [&] {
            if (done == steps.size()) return pushQuit();
            if (steps[done](window)) ++done;
            app.scheduler().afterPersistent(150, next);
        };
        WindowHooks hooks;
        hooks.onOpen = [&](SDL_Window* w) {
            window = w;
            app.scheduler().afterPersistent(400, next);
            app.scheduler().afterPersistent(30000, [] { pushQuit(); });
        };
        return runWindow(app, {}, hooks);
    }
};

// Steps that wait: for the editor to hold a field, and for a field's text.
std::function<bool(SDL_Window*)> editing(AppProcess& app, const std::string& path) {
    return [&app, path](SDL_Window*) {
        View* v = app.scenes().root() ? app.scenes().root()->find(path) : nullptr;
        return v && v->focused;
    };
}
std::function<bool(SDL_Window*)> textIs(AppProcess& app, const std::string& path,
                                        const std::string& want) {
    return [&app, path, want](SDL_Window*) {
        View* v = app.scenes().root() ? app.scenes().root()->find(path) : nullptr;
        return v && v->text == want;
    };
}

const char* kKey = "5f0c9b1e2d3a4f5e6d7c8b9a0f1e2d3c4b5a69788796a5b4c3d2e1f0a9b8c7d6";

// The note field and the key field are multi-line editors, the nickname a
// single-line one: each takes typed text (any script, emoji, a line break)
// and a paste with Ctrl+V, and the views get exactly what was typed.
TEST(DesktopWindow, TypingAndPastingReachMultiLineAndSingleLineFields) {
    auto app = AppProcess::inMemory();
    app->scenes().registerScene(0, [](View& root, AppProcess&) {
        ui::page(root, "Background", ui::kWhite);
        ui::input(root, "Note", "Note", {0, 250}, {350, 200}).multiline = true;
        ui::input(root, "Key", "Key", {0, 20}, {350, 120}).multiline = true;
        ui::input(root, "Nick", "Nickname", {0, -150}, {350, 50});
    });
    app->scenes().loadSceneNow(0);
    AppProcess& a = *app;
    auto click = [&a](const std::string& path) {
        return [&a, path](SDL_Window* w) {
            auto p = clickPoint(a, path);
            if (p) pushClick(w, *p);
            return p.has_value();
        };
    };
    auto type = [](std::string t) { return [t](SDL_Window* w) { return pushText(w, t), true; }; };
    auto key = [](SDL_Scancode k, bool ctrl = false) {
        return [k, ctrl](SDL_Window* w) { return pushKey(w, k, ctrl), true; };
    };
    Player player;
    const std::string note =
        "Gr\u00FC\u00DFe \u65E5\u672C\u8A9E\n\U0001F600 \u0645\u0631\u062D\u0628\u0627 line two";
    player.steps = {
        click("Note"),
        editing(a, "Note"),
        type("Gr\u00FC\u00DFe \u65E5\u672C\u8A9E"),
        key(SDL_SCANCODE_RETURN),
        type("\U0001F600 \u0645\u0631\u062D\u0628\u0627 line two"),
        textIs(a, "Note", note),
        [&a](SDL_Window*) { return a.clipboard->setText(kKey), true; },
        click("Key"),
        editing(a, "Key"),
        key(SDL_SCANCODE_V, true),
        textIs(a, "Key", kKey),
        click("Nick"),
        editing(a, "Nick"),
        type("Zo\u00EB \U0001F642"),
        key(SDL_SCANCODE_RETURN),
        textIs(a, "Nick", "Zo\u00EB \U0001F642"),
    };
    const int rc = player.run(*app);
    if (rc == 2) NO_DISPLAY();
    ASSERT_EQ(player.done, player.steps.size());
    View& root = *app->scenes().root();
    EXPECT_EQ(root.find("Note")->text, note);
    EXPECT_EQ(root.find("Key")->text, kKey);
    EXPECT_EQ(root.find("Nick")->text, "Zo\u00EB \U0001F642");
}

// Send is usable when the note's edit ends on 1 to 8 bytes. Text typed and a
// click on Send that reach the window together: that one click ends the edit
// on the whole text and sends it; when the whole text is over the limit, the
// same click does nothing.
TEST(DesktopWindow, OneClickOnSendRightAfterTypingActsOnTheTextTyped) {
    auto app = AppProcess::inMemory();
    std::vector<std::string> sent;
    app->scenes().registerScene(0, [&sent](View& root, AppProcess&) {
        ui::page(root, "Background", ui::kWhite);
        View& note = ui::input(root, "Note", "Note", {0, 200}, {350, 200});
        note.multiline = true;
        View& send = ui::button(root, "Send", "Send", {0, -150}, {200, 60}, ui::kWhite);
        send.interactable = false;
        note.onEndEdit.push_back(
            [&send](const std::string& t) { send.interactable = !t.empty() && t.size() <= 8; });
        ui::onClick(send, [&sent, &note] { sent.push_back(note.text); });
    });
    app->scenes().loadSceneNow(0);
    AppProcess& a = *app;
    View& root = *a.scenes().root();
    auto click = [&a](const std::string& path) {
        return [&a, path](SDL_Window* w) {
            auto p = clickPoint(a, path);
            if (p) pushClick(w, *p);
            return p.has_value();
        };
    };
    // The Send button as laid out, whether or not it takes clicks now.
    auto typeAndSend = [&root](std::string t) {
        return [&root, t](SDL_Window* w) {
            const LaidOutView* send = layoutScene(root).find(root.find("Send"));
            if (!send) return false;
            pushText(w, t);
            pushClick(w, {send->rect.x + send->rect.w / 2, send->rect.y + send->rect.h / 2});
            return true;
        };
    };
    auto edited = [&root](SDL_Window*) { return !root.find("Note")->focused; };
    Player player;
    player.steps = {
        click("Note"),
        editing(a, "Note"),
        typeAndSend("Hallo"),
        edited,
        [&sent](SDL_Window*) { return sent.size() == 1; },
        click("Note"),
        editing(a, "Note"),
        typeAndSend(" wereld"),
        edited,
    };
    const int rc = player.run(*app);
    if (rc == 2) NO_DISPLAY();
    ASSERT_EQ(player.done, player.steps.size());
    EXPECT_EQ(sent, (std::vector<std::string>{"Hallo"}));
    EXPECT_EQ(root.find("Note")->text, "Hallo wereld");
    EXPECT_FALSE(root.find("Send")->interactable);
}

// The real sign-in screen: the private-key field takes a paste with Ctrl+V
// and typing after it, and the byte counter follows.
TEST(DesktopWindow, SignInKeyFieldTakesPasteAndTyping) {
    auto app = AppProcess::inMemory();
    registerScenes(app->scenes());
    app->scenes().loadSceneNow(kStartScene);
    AppProcess& a = *app;
    const std::string field = "StartCanvas/SignIn/SignInPanel/PrivateKeyInput";
    Player player;
    player.steps = {
        [&a](SDL_Window* w) {
            auto p = clickPoint(a, "StartCanvas/Welcome/SignInBtn");
            if (p) pushClick(w, *p);
            return p.has_value();
        },
        [&a, field](SDL_Window* w) {
            auto p = clickPoint(a, field);
            if (!p) return false;
            a.clipboard->setText(std::string(kKey).substr(0, 60));
            pushClick(w, *p);
            return true;
        },
        editing(a, field),
        [](SDL_Window* w) { return pushKey(w, SDL_SCANCODE_V, true), true; },
        textIs(a, field, std::string(kKey).substr(0, 60)),
        [](SDL_Window* w) { return pushText(w, std::string(kKey).substr(60)), true; },
        textIs(a, field, kKey),
    };
    const int rc = player.run(*app);
    if (rc == 2) NO_DISPLAY();
    ASSERT_EQ(player.done, player.steps.size());
    View& root = *app->scenes().root();
    EXPECT_EQ(root.find(field)->text, kKey);
    EXPECT_EQ(root.find("StartCanvas/SignIn/SignInPanel/ShowPrivateKeyByte")->text,
              "Bytes : 64/64");
}

#if defined(QV_XDOTOOL) && defined(QV_XKEYS)
// The same typing through the X server: xdotool sends key presses to the
// window, as a person's keyboard would. The characters the keyboard lacks are
// bound to keys of their own before typing starts (xkeys.py), so that xdotool
// never remaps a key while the window may still be reading the last press.
// xdotool runs beside the loop, which keeps pumping.
TEST(DesktopWindow, KeyboardThroughTheXServerReachesTheFields) {
    auto app = AppProcess::inMemory();
    app->scenes().registerScene(0, [](View& root, AppProcess&) {
        ui::page(root, "Background", ui::kWhite);
        ui::input(root, "Note", "Note", {0, 250}, {350, 200}).multiline = true;
        ui::input(root, "Key", "Key", {0, 20}, {350, 120}).multiline = true;
        ui::input(root, "Nick", "Nickname", {0, -150}, {350, 50});
    });
    app->scenes().loadSceneNow(0);
    AppProcess& a = *app;
    const std::string note1 = "Gr\u00FC\u00DFe \u65E5\u672C\u8A9E", note2 = "\U0001F600 two",
                      nick = "Zo\u00EB";
    const std::string bind =
        std::string(QV_XKEYS) + " '" + note1 + "' '" + note2 + "' '" + nick + "'";
    if (std::getenv("DISPLAY")) {
        ASSERT_EQ(std::system(bind.c_str()), 0) << bind;
    }
    std::thread tool;
    std::atomic<bool> toolDone{true};
    std::atomic<int> failures{0};
    // Runs xdotool commands one after the other; the step ends when they have.
    auto xdotool = [&](std::vector<std::string> commands) {
        return [&, commands, started = false](SDL_Window*) mutable {
            if (!started) {
                if (tool.joinable()) tool.join();
                toolDone = false;
                tool = std::thread([&, commands] {
                    for (const std::string& c : commands)
                        if (std::system((std::string(QV_XDOTOOL) + " " + c).c_str()) != 0)
                            ++failures;
                    toolDone = true;
                });
                started = true;
                return false;
            }
            return toolDone.load();
        };
    };
    auto clickOn = [&](const std::string& path) {
        return [&, path, run = std::function<bool(SDL_Window*)>()](SDL_Window* w) mutable {
            if (run) return run(w);
            auto p = clickPoint(a, path);
            if (!p) return false;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            const Vec2 at = windowPointOf(ww, wh, *p);
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(w, &wx, &wy);
            run = xdotool({"mousemove " + std::to_string(wx + static_cast<int>(at.x)) + " " +
                               std::to_string(wy + static_cast<int>(at.y)),
                           "click 1"});
            return run(w);
        };
    };
    Player player;
    player.steps = {
        clickOn("Note"),
        editing(a, "Note"),
        xdotool(
            {"type --delay 40 '" + note1 + "'", "key Return", "type --delay 40 '" + note2 + "'"}),
        textIs(a, "Note", note1 + "\n" + note2),
        [&a](SDL_Window*) { return a.clipboard->setText(kKey), true; },
        clickOn("Key"),
        editing(a, "Key"),
        xdotool({"keydown ctrl", "sleep 0.2", "key v", "sleep 0.2", "keyup ctrl"}),
        textIs(a, "Key", kKey),
        clickOn("Nick"),
        editing(a, "Nick"),
        xdotool({"type --delay 40 '" + nick + "'"}),
        textIs(a, "Nick", nick),
    };
    const int rc = player.run(*app);
    if (tool.joinable()) tool.join();
    if (rc == 2) NO_DISPLAY();
    EXPECT_EQ(failures.load(), 0);
    View& root = *app->scenes().root();
    ASSERT_EQ(player.done, player.steps.size())
        << "Note: '" << root.find("Note")->text << "', Key: '" << root.find("Key")->text
        << "', Nick: '" << root.find("Nick")->text << "'";
    EXPECT_EQ(root.find("Note")->text, note1 + "\n" + note2);
    EXPECT_EQ(root.find("Key")->text, kKey);
    EXPECT_EQ(root.find("Nick")->text, nick);
}
#endif

}  // namespace
}  // namespace qv::desktop
