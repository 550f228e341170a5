#pragma once
// Entry points of the desktop front end for app/.
//
// Effects a scene can ask for (platform/engine/Effects.h): `BurnEffect` on the
// view holding the captured paper (`View::image`) plays the burn from the
// clip time of the nearest animator; `ViewMotion` chooses how an animated view
// moves (default: full-size views slide in from the right, others fade).
//
// Screen capture (`app.screenCapture`) returns the phone's screen as drawn
// right now — the scene is drawn afresh, so a text set in this frame is on it —
// at the window's scale: logical point (x, y up from the centre) is pixel
// ((x + 195) * s, (422 - y) * s) with s = picture width / 390.
#include <string>

namespace qv {
class AppProcess;
}

namespace qv::desktop {

struct WindowOptions {
    std::string title = "Quorvel";
    int phone = 1;  // which phone this window is: a second one opens beside the first
};

}  // namespace qv::desktop

namespace qv {

// Opens the phone window and runs the app in it until the window is closed.
// Installs the desktop services (clipboard, share sheet, URL opener,
// vibration, screen capture). Returns the process exit code; 2 when no
// display can be opened.
int runDesktopWindow(AppProcess& app);
int runDesktopWindow(AppProcess& app, const desktop::WindowOptions& options);

// Headless: draws the current scene with the software renderer and writes it
// as PNG (390 x 844). False, with the reason in the log, when it fails.
bool renderToPng(AppProcess& app, const std::string& file);

// Headless: the screen capture service draws with the software renderer, so
// what the app captures is what a user would see.
void installHeadlessScreenCapture(AppProcess& app);

}  // namespace qv
