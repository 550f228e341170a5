// A real window (run under Xvfb): a click pushed through SDL's event queue at a
// button's window coordinates reaches the button, and the window shows it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "desktop/DesktopWindow.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"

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

}  // namespace
}  // namespace qv::desktop
