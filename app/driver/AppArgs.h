#pragma once
// The command line of `quorvel`, parsed into what main() needs. Pure, apart
// from reading the settings file named by --config.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/config/AppConfig.h"

namespace qv::driver {

struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct AppArgs {
    bool headless = false;
    bool help = false;
    bool virtualClock = true;  // headless default; a window always runs real time
    std::string dataDir;       // empty: the default below
    std::string script;        // empty: standard input
    int phone = 1;             // which phone (data directory and window) this is
    AppConfig config;
};

// Order of the settings: built-in defaults, then the --config file, then flags.
// readFile returns a file's text or throws.
AppArgs parseAppArgs(const std::vector<std::string>& args,
                     const std::function<std::string(const std::string&)>& readFile);

// The data directory when none is given: $XDG_DATA_HOME/quorvel/phoneN, else
// $HOME/.local/share/quorvel/phoneN.
std::string defaultDataDir(int phone, const char* xdgDataHome, const char* home);

const char* usageText();

}  // namespace qv::driver
