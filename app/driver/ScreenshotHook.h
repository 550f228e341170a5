#pragma once
// How the headless driver's `screenshot FILE` draws the screen: the front end
// that can render (desktop/) is put here by the executable, per process.
#include <functional>
#include <string>

namespace qv {

class AppProcess;

struct ScreenshotHook {
    // Writes a PNG of the current screen to the file; false when it failed.
    std::function<bool(AppProcess&, const std::string& file)> write;
};

}  // namespace qv
