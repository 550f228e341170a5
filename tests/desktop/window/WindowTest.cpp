// A real window (run under Xvfb): a click pushed through SDL's event queue at a
// button's window coordinates reaches the button, and the window shows it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop/DesktopWindow.h"
#include "desktop/Layout.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "scenes/Scenes.h"

namespace qv::desktop {
namespace {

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

    void push(Uint32 type, Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(p.y);
        SDL_PushEvent(&e);
    }

    void update(float) override {
        ++frames;
        if (frames == 10 && window) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            // The button's centre: logical (195, 522), 100 below the screen's centre.
            const Vec2 p = windowPointOf(w, h, {195, 522});
            push(SDL_MOUSEBUTTONDOWN, p);
            push(SDL_MOUSEBUTTONUP, p);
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
    if (rc == 2) GTEST_SKIP() << "no display (run under xvfb-run)";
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
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                const Vec2 p = windowPointOf(w, h, centre);
                for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event e{};
                    e.type = type;
                    e.button.windowID = SDL_GetWindowID(window);
                    e.button.button = SDL_BUTTON_LEFT;
                    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    e.button.clicks = 1;
                    e.button.x = static_cast<int>(p.x);
                    e.button.y = static_cast<int>(p.y);
                    SDL_PushEvent(&e);
                }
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
    if (rc == 2) GTEST_SKIP() << "no display (run under xvfb-run)";
    EXPECT_EQ(next, steps.size()) << "stopped before " << (next < steps.size() ? steps[next] : "");
    EXPECT_TRUE(reachedMain);
}

}  // namespace
}  // namespace qv::desktop
