// quorvel: the phone window, or with --headless the scripted driver.
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/driver/AppArgs.h"
#include "app/driver/AppStart.h"
#include "app/driver/HeadlessDriver.h"
#include "app/driver/ScreenshotHook.h"
#include "platform/AppProcess.h"
#include "platform/storage/Files.h"
#ifdef QV_HAVE_DESKTOP
#include "desktop/DbusNotifications.h"
#include "desktop/DesktopApp.h"
#endif

namespace {

std::string readFile(const std::string& path) {
    return qv::files::readText(path);
}

int runHeadless(qv::AppProcess& app, const qv::driver::AppArgs& args) {
#ifdef QV_HAVE_DESKTOP
    qv::installHeadlessScreenCapture(app);
    app.state<qv::ScreenshotHook>().write = [](qv::AppProcess& a, const std::string& file) {
        return qv::renderToPng(a, file);
    };
#endif
    qv::driver::HeadlessDriver driver(app, std::cout);
    bool ok;
    if (!args.script.empty()) {
        std::ifstream in(args.script);
        if (!in) {
            std::cerr << "quorvel: cannot read the script " << args.script << "\n";
            return 2;
        }
        ok = driver.run(in);
    } else if (args.virtualClock) {
        ok = driver.run(std::cin);
    } else {
        ok = driver.runLive(std::cin);
    }
    // The end of the input ends the app as the platform would.
    if (!driver.quitRequested()) app.quit();
    return ok ? 0 : 1;
}

int runWindow(qv::AppProcess& app, const qv::driver::AppArgs& args) {
#ifdef QV_HAVE_DESKTOP
    qv::desktop::WindowOptions options;
    options.phone = args.phone;
    if (args.phone > 1) options.title = "Quorvel (phone " + std::to_string(args.phone) + ")";
    return qv::runDesktopWindow(app, options);
#else
    (void)app;
    (void)args;
    std::cerr << "quorvel: this build has no window (it was built without the desktop front end).\n"
                 "Run it headless instead, with commands from a script or standard input:\n"
                 "  quorvel --headless [--script FILE] [--data-dir DIR] [--server HOST:PORT]\n";
    return 2;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv::driver;
    AppArgs args;
    try {
        args = parseAppArgs(std::vector<std::string>(argv + 1, argv + argc), readFile);
    } catch (const UsageError& e) {
        std::cerr << "quorvel: " << e.what() << "\n\n" << usageText();
        return 2;
    }
    if (args.help) {
        std::cout << usageText();
        return 0;
    }
    std::string dataDir =
        args.dataDir.empty()
            ? defaultDataDir(args.phone, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
            : args.dataDir;
    try {
        auto app = qv::AppProcess::onDisk(args.config, dataDir, args.virtualClock);
#ifdef QV_HAVE_DESKTOP
        // A window shows pushes on the desktop; a headless run keeps them for `notifications`.
        if (!args.headless)
            app->notifications = std::make_shared<qv::desktop::DbusNotifications>(app->log());
#endif
        installNetwork(*app);
        startApp(*app);
        return args.headless ? runHeadless(*app, args) : runWindow(*app, args);
    } catch (const std::exception& e) {
        std::cerr << "quorvel: " << e.what() << "\n";
        return 2;
    }
}
