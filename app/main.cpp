// quorvel: the phone window, or with --headless the scripted driver.
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/driver/AppArgs.h"
#include "app/driver/AppStart.h"
#include "app/driver/HeadlessDriver.h"
#include "app/driver/ScreenshotHook.h"
#include "app/driver/WindowHook.h"
#include "app/driver/WindowScript.h"
#include "platform/AppProcess.h"
#include "platform/storage/Files.h"
#ifdef QV_HAVE_DESKTOP
#include "desktop/DbusNotifications.h"
#include "desktop/DesktopApp.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Layout.h"
#include "platform/image/Png.h"
#endif

namespace {

// Turns the command line into one running app process and its exit status. main parses the
// arguments, creates the process on its data directory, installs the network, starts the app, and
// then hands it by reference to the headless or the window runner. Both runners feed script
// commands to a driver and fill the ScreenshotHook held in the app's state, so a screenshot is
// written in the way that suits the mode. Status 1 reports failed commands, and 2 a usage error,
// an unreadable script or an exception that reached main.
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
    // A script file wins over the clock setting. Without one, standard input goes through run() on
    // the virtual clock and through runLive() otherwise.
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
    // Phone 3 gets the title "Quorvel (phone 3)"; phone 1 keeps the default title.
    if (args.phone > 1) options.title = "Quorvel (phone " + std::to_string(args.phone) + ")";
    if (args.script.empty()) return qv::runDesktopWindow(app, options);

    // The window plays a script: what it shows is what the X server's mouse
    // and keyboard reach, and `where` and `glyphs` answer from the window.
    std::shared_ptr<std::istream> in(&std::cin, [](std::istream*) {});
    // "-" keeps standard input, whose shared pointer has an empty deleter because std::cin must
    // not be deleted. Any other name replaces it with a file stream that the pointer does own.
    if (args.script != "-") {
        in = std::make_shared<std::ifstream>(args.script);
        if (!*in) {
            std::cerr << "quorvel: cannot read the script " << args.script << "\n";
            return 2;
        }
    }
    // Declared before the hooks and alive until the return, because beforeFrame holds a reference
    // to it and the exit status reads it after the window has closed.
    qv::driver::WindowScript script(app, std::cout, in);
    auto& window = app.state<qv::WindowHook>();
    app.state<qv::ScreenshotHook>().write = [](qv::AppProcess& a, const std::string& to) {
        qv::writePng(to, a.screenCapture->capture());
        return true;
    };
    qv::desktop::WindowHooks hooks;
    // The window handle exists from here on, so `where` is set now. It copies the handle, since
    // the parameter is gone once onOpen returns.
    hooks.onOpen = [&app, &window](SDL_Window* w) {
        window.where = [&app, w](qv::View& v) -> std::optional<qv::Vec2> {
            // The point is found in the scene first and then converted to screen coordinates; a
            // view without a click point gives nullopt.
            auto at = qv::desktop::restingClickPoint(*app.scenes().root(), v);
            if (!at) return std::nullopt;
            return qv::desktop::screenPointOf(w, *at);
        };
    };
    hooks.onUndrawnReport = [&window](std::function<std::vector<char32_t>()> report) {
        window.undrawn = std::move(report);
        // An empty report also clears `where`, so the stored window handle is not used through it
        // afterwards.
        if (!window.undrawn) window.where = nullptr;
    };
    hooks.beforeFrame = [&script] { script.step(); };
    const int rc = qv::desktop::runWindow(app, options, hooks);
    // A non-zero window status takes precedence: 3 stays 3 even if commands failed, while 0
    // becomes 1 when the script had failures.
    return rc != 0 ? rc : script.ok() ? 0 : 1;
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
        // Starting at argv + 1 leaves out the program name.
        args = parseAppArgs(std::vector<std::string>(argv + 1, argv + argc), readFile);
    } catch (const UsageError& e) {
        std::cerr << "quorvel: " << e.what() << "\n\n" << usageText();
        return 2;
    }
    if (args.help) {
        std::cout << usageText();
        return 0;
    }
    // An explicit directory wins; otherwise the default depends on the phone number and on two
    // environment values, either of which is null when unset.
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
