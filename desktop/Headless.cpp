/*
 * Captures the app's screen through a software surface, either straight into a PNG file or on
 * request through app.screenCapture. Both ways share the surface that surfaceOf creates on first
 * use.
 */
#include <memory>

#include "desktop/DesktopApp.h"
#include "desktop/DesktopServices.h"
#include "desktop/SoftwareSurface.h"
#include "platform/AppProcess.h"
#include "platform/image/Png.h"

namespace qv {
namespace {

// One software surface per process, made when first needed.
struct HeadlessSurface {
    std::unique_ptr<desktop::SoftwareSurface> surface;
};

desktop::SoftwareSurface& surfaceOf(AppProcess& app) {
    auto& s = app.state<HeadlessSurface>();
    if (!s.surface) s.surface = std::make_unique<desktop::SoftwareSurface>(app);
    return *s.surface;
}

}  // namespace

bool renderToPng(AppProcess& app, const std::string& file) {
    try {
        writePng(file, surfaceOf(app).capture());
        return true;
    } catch (const std::exception& e) {
        // A standard exception from drawing or writing ends here as a log line and false.
        app.log().write(std::string("screenshot failed: ") + e.what());
        return false;
    }
}

void installHeadlessScreenCapture(AppProcess& app) {
    // The lambda keeps this raw pointer, so the capture must not run once app is gone.
    AppProcess* p = &app;
    app.screenCapture =
        std::make_unique<desktop::RendererScreenCapture>([p] { return surfaceOf(*p).capture(); });
}

}  // namespace qv
