#pragma once
// A small scene of our own for the front-end tests, loaded into an in-memory process.
#include <functional>
#include <memory>

#include "desktop/Layout.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "platform/services/Services.h"

namespace qv::desktop::testing {

inline std::unique_ptr<AppProcess> appWithScene(std::function<void(View&)> build) {
    auto app = AppProcess::inMemory();
    app->scenes().registerScene(0, [build](View& root, AppProcess&) { build(root); });
    app->scenes().loadSceneNow(0);
    return app;
}

struct Rgb {
    int r, g, b;
};

inline Rgb pixel(const RgbPicture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Pixels within rect (logical, top-left origin; picture at scale 1) that match pred.
template <class Pred>
int countPixels(const RgbPicture& p, Rect r, Pred pred) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y));
         y < std::min(p.height, static_cast<int>(r.bottom())); ++y)
        for (int x = std::max(0, static_cast<int>(r.x));
             x < std::min(p.width, static_cast<int>(r.right())); ++x)
            if (pred(pixel(p, x, y))) ++n;
    return n;
}

inline bool logHas(AppProcess& app, const std::string& part) {
    for (const auto& line : app.log().lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

inline bool reddish(Rgb c) {
    return c.r > 150 && c.g < 110 && c.b < 110;
}

}  // namespace qv::desktop::testing
