/*
 * Turns the argument list into an AppArgs in two passes. The loop takes the driver's own flags and
 * sets the others aside in order. After it the settings file is loaded and the flags set aside are
 * applied on top, so --config may stand anywhere on the line. Failures after that point, from the
 * file or the settings, come out as UsageError, like those of the flags themselves. An unset data
 * directory stays empty here, and defaultDataDir can work one out from the phone number and the
 * environment.
 */
#include "app/driver/AppArgs.h"

#include <charconv>

namespace qv::driver {

// Written by hand and tied to nothing in the parser, so a flag, default or limit changed in the
// code must be changed here as well.
const char* usageText() {
    return R"(usage: quorvel [--headless] [options]

  --headless              run without a window; commands from --script or standard input
  --script FILE           headless commands from FILE instead of standard input; without
                          --headless the window plays them (FILE '-': standard input)
  --clock real|virtual    headless time: virtual (default; time moves only with 'wait')
                          or real (frames and fixed steps paced in real time)
  --data-dir DIR          the app's data directory (default ~/.local/share/quorvel/phoneN)
  --phone N               which phone this is: default data directory and window (default 1)
  --config FILE           settings file (JSON); flags below override it
  --server HOST:PORT      message server (default 127.0.0.1:8787)
  --wallet-url URL        wallet server base URL (default http://127.0.0.1:8787/wallet)
  --store-url URL         store page opened by the update pop-up
  --builtin-contact ADDRESS+BOXKEY
                          the built-in contact (the reference server's service account)
  --fixed-step MS         fixed step of the main loop, 1..1000 (default 20)
  --share-folder DIR      where shared files are saved (default DATA_DIR/shared)
  --help                  this text
)";
}

std::string defaultDataDir(int phone, const char* xdgDataHome, const char* home) {
    std::string base;
    // A variable that is set but empty counts as unset. With no XDG value, home "/home/u" and
    // phone 2, the result is /home/u/.local/share/quorvel/phone2; with neither, the path is
    // relative to the working directory.
    if (xdgDataHome && *xdgDataHome)
        base = xdgDataHome;
    else if (home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/quorvel/phone" + std::to_string(phone);
}

AppArgs parseAppArgs(const std::vector<std::string>& args,
                     const std::function<std::string(const std::string&)>& readFile) {
    AppArgs out;
    std::vector<std::string> configFlags;
    std::string configFile;
    // Empty means that --clock was not given, which the checks at the end tell apart from 'real'
    // and 'virtual'.
    std::string clock;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves `i` past it, so the loop does
        // not read the value as a flag. Call it once per flag.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only noted: parsing goes on, so a bad argument elsewhere on the line still throws.
            out.help = true;
        } else if (a == "--script") {
            out.script = value();
        } else if (a == "--data-dir") {
            out.dataDir = value();
            // An empty dataDir is how AppArgs says "use the default", so an empty value given on
            // purpose is refused.
            if (out.dataDir.empty()) throw UsageError("--data-dir needs a directory");
        } else if (a == "--config") {
            configFile = value();
        } else if (a == "--clock") {
            clock = value();
            if (clock != "real" && clock != "virtual")
                throw UsageError("--clock wants 'real' or 'virtual', got '" + clock + "'");
        } else if (a == "--phone") {
            std::string v = value();
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out.phone);
            // The end check refuses trailing characters: "2x" parses as 2 but stops before the x.
            if (ec != std::errc() || end != v.data() + v.size() || out.phone < 1 || out.phone > 99)
                throw UsageError("--phone wants a number from 1 to 99");
        } else {
            // Flag and value arrive here as separate arguments and keep their order for
            // applyFlags.
            configFlags.push_back(a);
        }
    }
    if (!configFile.empty()) {
        try {
            out.config = AppConfig::fromJsonText(readFile(configFile));
        } catch (const std::exception& e) {
            throw UsageError("--config " + configFile + ": " + e.what());
        }
    }
    std::vector<std::string> rest;
    try {
        rest = out.config.applyFlags(configFlags);
    } catch (const std::exception& e) {
        throw UsageError(e.what());
    }
    // Whatever applyFlags hands back belongs to nobody; only the first such argument is named.
    if (!rest.empty()) throw UsageError("unknown argument '" + rest.front() + "'");
    if (!out.headless) {
        if (clock == "virtual")
            throw UsageError("a window runs on the real clock; --clock virtual needs --headless");
        out.virtualClock = false;
    } else {
        // No --clock gives virtual time here, while a window without --clock gets real time.
        out.virtualClock = clock != "real";
    }
    return out;
}

}  // namespace qv::driver
