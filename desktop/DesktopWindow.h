#pragma once
// The phone window: SDL window + renderer, event pump, frame pacing at 60 fps,
// the frame-rate policy's interval honoured (frames not drawn cost no drawing).
#include <functional>
#include <vector>

#include "desktop/DesktopApp.h"
#include "platform/engine/View.h"

struct SDL_Window;

namespace qv::desktop {

struct WindowHooks {
    // Called once the window is open (tests use it to find where to click).
    std::function<void(SDL_Window*)> onOpen;
    // Called before every frame, outside it (a script played in the window).
    std::function<void()> beforeFrame;
    // Characters the window has shown that no font draws: set once the window
    // is open, for as long as it is.
    std::function<void(std::function<std::vector<char32_t>()>)> onUndrawnReport;
};

int runWindow(AppProcess& app, const WindowOptions& options, const WindowHooks& hooks);

// Window coordinates of a logical point (origin top left, y down) in a phone
// window of the given size in window coordinates.
Vec2 windowPointOf(int windowWidth, int windowHeight, Vec2 logical);
// The same point on the X screen (the window's position added).
Vec2 screenPointOf(SDL_Window* window, Vec2 logical);

}  // namespace qv::desktop
