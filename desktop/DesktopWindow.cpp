/*
 * Opens the phone window with a renderer suited to the machine, connects the app's services to it
 * and runs the event and frame loop until the window closes or the app asks to end. SDL events are
 * turned into logical points and passed to the input router; the app's frame loop then calls the
 * draw function, which renders with the router's state and reports back what is being edited.
 * Services, draw function and hooks hold pointers to locals of the run, so shutdown detaches them
 * before the renderer and window are destroyed.
 */
#include "desktop/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "desktop/DesktopServices.h"
#include "desktop/InputRouter.h"
#include "desktop/RenderContext.h"
#include "platform/AppProcess.h"
#include "platform/services/DefaultServices.h"

namespace qv::desktop {
namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// Frames drawn after any input, so that what it changed shows at once.
constexpr int kFramesAfterInput = 3;

// Owns the window and renderer and, from its construction on, the video subsystem too. The
// renderer goes before the window it draws into, and the subsystem last.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Keeps the phone's aspect when the user drags the window's edge.
void keepAspect(SDL_Window* w) {
    if (SDL_GetWindowFlags(w) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    // Width decides and height follows: at 390 by 844 logical points, a width of 500 asks for a
    // height of 1082. The tolerance of 2 below stops rounding from causing endless small resizes.
    const int wantH = static_cast<int>(std::lround(ww * kScreenHeight / kScreenWidth));
    if (std::abs(wantH - wh) > 2) SDL_SetWindowSize(w, ww, wantH);
}

bool hasGpu() {
    // With the error code, a missing /dev/dri gives an empty loop, hence false, instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// An OpenGL renderer that runs on the CPU (llvmpipe, softpipe, swrast).
bool emulatedGl(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name ||
        std::string(info.name).find("opengl") == std::string::npos)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through SDL at run time. The answer depends on a current GL context, so this is
    // asked right after the renderer has been created.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    if (!name) return false;
    const std::string n = name;
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos;
}

}  // namespace

Vec2 windowPointOf(int ww, int wh, Vec2 logical) {
    // The smaller scale lets the whole phone fit; what is left over is split into equal margins.
    // In a 500 by 844 window s is 1 and ox is 55, so logical (10, 20) lands at (65, 20).
    const float s = std::min(ww / kScreenWidth, wh / kScreenHeight);
    const float ox = std::floor((ww - kScreenWidth * s) / 2),
                oy = std::floor((wh - kScreenHeight * s) / 2);
    return {ox + logical.x * s, oy + logical.y * s};
}

Vec2 screenPointOf(SDL_Window* window, Vec2 logical) {
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    const Vec2 p = windowPointOf(w, h, logical);
    return {static_cast<float>(x) + p.x, static_cast<float>(y) + p.y};
}

int runWindow(AppProcess& app, const WindowOptions& options, const WindowHooks& hooks) {
    // Hints are set before the window and renderer exist, because SDL reads them on creation. They
    // ask for linear texture filtering, keep the X11 compositor on, and let the click that focuses
    // the window also count as a click in it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr,
                     "quorvel: no display to open a window on (%s).\n"
                     "Run without a window instead: quorvel --headless (see the README).\n",
                     SDL_GetError());
        return 2;
    }
    // SDL falls back to drawing off screen when there is no display; a window
    // nobody can see is no use unless asked for (SDL_VIDEODRIVER=offscreen).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        // No Window object exists yet to do this, so the subsystem is shut down by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::fprintf(stderr,
                     "quorvel: no display to open a window on.\n"
                     "Run without a window instead: quorvel --headless (see the README).\n");
        return 2;
    }
    Window win;
    // These bounds stay in use if the display cannot be queried.
    SDL_Rect usable{0, 0, 1280, 1000};
    SDL_GetDisplayUsableBounds(0, &usable);
    // The phone takes 90% of the usable height, between half and double size. With 1280 by 1000
    // usable, s is about 1.066 and the window 416 by 900; the first phone opens at x = 432, while
    // the second would start at 872 and is held at 864.
    const float s = std::clamp(usable.h * 0.9f / kScreenHeight, 0.5f, 2.f);
    const int w = static_cast<int>(std::lround(kScreenWidth * s));
    const int h = static_cast<int>(std::lround(kScreenHeight * s));
    // A second phone opens to the right of the first (which is centred),
    // kept on the screen.
    const int x = usable.x + std::clamp((usable.w - w) / 2 + (options.phone - 1) * (w + 24), 0,
                                        std::max(0, usable.w - w));
    const int y = usable.y + std::max(0, (usable.h - h) / 2);
    win.window = SDL_CreateWindow(options.title.c_str(), x, y, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win.window) {
        std::fprintf(stderr, "quorvel: cannot open a window (%s).\n", SDL_GetError());
        return 2;
    }
    SDL_SetWindowMinimumSize(win.window, 195, 422);
    // Without a GPU, OpenGL is emulated on the CPU (and pulls in a compiler):
    // SDL's own software renderer is then cheaper in both CPU and memory.
    const bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    // A driver named in the environment is tried even without a GPU and kept even if its OpenGL is
    // emulated.
    if (chosen || hasGpu()) {
        win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_ACCELERATED);
        if (win.renderer && !chosen && emulatedGl(win.renderer)) {
            SDL_DestroyRenderer(win.renderer);
            win.renderer = nullptr;
        }
    }
    if (!win.renderer) {
        // Keeps SDL from presenting the software picture through an accelerated texture, which
        // could bring OpenGL back in. Default priority leaves a value set elsewhere in force.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!win.renderer) {
        std::fprintf(stderr, "quorvel: cannot draw into the window (%s).\n", SDL_GetError());
        return 2;
    }
    // Output size is in pixels and can exceed the window size on HiDPI displays; the window size
    // stands in if the query fails.
    int ow = w, oh = h;
    SDL_GetRendererOutputSize(win.renderer, &ow, &oh);
    // Must be gone before win, whose renderer it uses. Being declared later it is destroyed first,
    // and the shutdown below also resets it explicitly.
    auto rc = std::make_unique<RenderContext>(app, win.renderer, ow, oh);
    InputRouter router(app);

    app.clipboard = std::make_unique<SdlClipboard>();
    app.shareSheet = std::make_unique<FolderShareSheet>(app, shareFolderOf(app));
    app.urlOpener = std::make_unique<XdgUrlOpener>(app);
    app.vibrator = std::make_unique<WindowShakeVibrator>(app, win.window);
    RenderContext* rcp = rc.get();
    app.screenCapture = std::make_unique<RendererScreenCapture>([rcp] {
        rcp->render(RenderMode::Still, {}, nullptr);  // what is on screen now, not a frame ago
        return rcp->readPixels();
    });
    // Captures locals by reference, so it has to be cleared before this function returns.
    app.loop().draw = [&] {
        rcp->render(RenderMode::Live, router.interaction(), &router.feed());
        SDL_RenderPresent(win.renderer);
        router.rendered(rcp->editing());
    };
    if (hooks.onOpen) hooks.onOpen(win.window);
    if (hooks.onUndrawnReport) hooks.onUndrawnReport([rcp] { return rcp->undrawn(); });

    // Window coordinates to logical points (HiDPI outputs have more pixels).
    auto logical = [&](int wx, int wy) {
        // Starting at 1 and dividing by at least 1 avoids a division by zero. If a 390 wide window
        // has 780 output pixels, rx is 2 and window x 100 becomes pixel 200 before the conversion
        // to logical points.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(win.window, &ww, &wh);
        const float rx = static_cast<float>(rcp->outputWidth()) / std::max(1, ww);
        const float ry = static_cast<float>(rcp->outputHeight()) / std::max(1, wh);
        return rcp->toLogical({wx * rx, wy * ry});
    };

    bool running = true, paused = false;
    int forceFrames = kFramesAfterInput;
    int fingers = 0;
    Vec2 mouse{};
    auto lastFrame = std::chrono::steady_clock::now();
    auto nextFrame = lastFrame;
    while (running) {
        SDL_Event e;
        bool input = false;
        while (SDL_PollEvent(&e)) {
            // Assumed for each event and taken back in the default case, so handled window events
            // such as a resize also force fresh frames.
            input = true;
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_RESIZED:
                            keepAspect(win.window);
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            // This event follows size changes made by the program too,
                            // keepAspect's included, so the render size is updated here and not
                            // under RESIZED.
                            SDL_GetRendererOutputSize(win.renderer, &ow, &oh);
                            rcp->setOutputSize(ow, oh);
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            // The assignment inside the call flips the flag along with the app's
                            // state, so a repeated minimize event does not pause twice.
                            if (!paused) app.pause(paused = true);
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                            if (paused) app.pause(paused = false);
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        router.pointerDown(mouse = logical(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        router.pointerUp(mouse = logical(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    router.pointerMove(mouse = logical(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEWHEEL:
                    // Scrolls at the last pointer position, which the button and motion cases
                    // above keep up to date.
                    router.wheel(mouse, e.wheel.preciseY);
                    break;
                case SDL_FINGERDOWN:
                    router.setTouchCount(++fingers);
                    break;
                case SDL_FINGERUP:
                    // Held at zero in case a finger lifts whose press was never counted.
                    router.setTouchCount(fingers = std::max(0, fingers - 1));
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    router.key(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.keysym.mod);
                    break;
                case SDL_TEXTINPUT:
                    router.text(e.text.text);
                    break;
                default:
                    input = false;
                    break;
            }
        }
        if (!running) break;
        if (input) forceFrames = kFramesAfterInput;

        const auto now = std::chrono::steady_clock::now();
        const double dtMs = std::chrono::duration<double, std::milli>(now - lastFrame).count();
        lastFrame = now;
        if (VirtualClock* vc = app.virtualClock())
            vc->advance(static_cast<int64_t>(std::lround(dtMs)));
        router.tick(dtMs, rcp->editing());
        // An interval of 1 is requested anew on each pass while input is recent or the router is
        // busy; otherwise the interval is left as the app set it.
        if (forceFrames > 0 || router.busy()) {
            // After the policy has chosen this frame's interval.
            app.scheduler().atEndOfFrame([&app] { app.loop().renderFrameInterval = 1; });
            if (forceFrames > 0) --forceFrames;
        }
        if (hooks.beforeFrame) hooks.beforeFrame();
        app.loop().frame(dtMs);
        // Leaves by the same shutdown path as closing the window, without waiting for the next
        // frame time.
        if (app.exitRequested) break;  // the app asked to end (its Quit control)

        // The deadline moves in fixed steps of 16666 microseconds, not from the time of waking, so
        // a slightly late frame is made up by a shorter sleep. Once more than 100 ms behind, it
        // restarts from the present instead of running a burst of frames to catch up.
        nextFrame += std::chrono::microseconds(static_cast<int64_t>(kFrameMs * 1000));
        const auto after = std::chrono::steady_clock::now();
        if (nextFrame < after - std::chrono::milliseconds(100)) nextFrame = after;  // fell behind
        app.scheduler().sleepUntil(nextFrame);  // sooner when network input comes
    }
    // Runs while the window, renderer and desktop services are all still in place.
    app.quit();

    // The services must not outlive the window they draw on.
    if (hooks.onUndrawnReport) hooks.onUndrawnReport(nullptr);
    // The function refers to rcp, router and win, which end with this call.
    app.loop().draw = nullptr;
    app.screenCapture = std::make_unique<BlankScreenCapture>();
    app.vibrator = std::make_unique<NoVibrator>();
    // The SDL clipboard needs the video subsystem that win is about to shut down. The share sheet
    // and URL opener can stay, as they hold only the app and a string.
    app.clipboard = std::make_unique<ProcessClipboard>();
    rc.reset();
    return 0;
}

}  // namespace qv::desktop

namespace qv {

int runDesktopWindow(AppProcess& app) {
    return desktop::runWindow(app, {}, {});
}

int runDesktopWindow(AppProcess& app, const desktop::WindowOptions& options) {
    return desktop::runWindow(app, options, {});
}

}  // namespace qv
