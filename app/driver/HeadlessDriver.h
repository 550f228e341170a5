#pragma once
// The headless driver: runs commands against a process, one per line, from a
// script or standard input, and prints one JSON line for every query and for
// every failed command ({"error": ..., "line": N}). Time moves only with
// `wait` on the virtual clock; with the real clock frames keep running in real
// time while the driver waits for the next line.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/driver/Command.h"

namespace qv {
class AppProcess;
}

namespace qv::driver {

class HeadlessDriver {
  public:
    struct Options {
        double frameMs = 1000.0 / 60.0;  // frame length of `wait`
        int64_t defaultWaitUntilMs = 10000;
    };

    HeadlessDriver(AppProcess& app, std::ostream& out);
    HeadlessDriver(AppProcess& app, std::ostream& out, Options options);

    // Runs every line until the input ends or `quit`. Returns false when any
    // command failed.
    bool run(std::istream& in);
    // Real clock: reads lines on a helper thread and runs frames while none is
    // there. Returns as run().
    bool runLive(std::istream& in);
    // One line (a command, a blank or a comment); false when it failed.
    bool executeLine(const std::string& line);
    bool execute(const Command& command);
    // Counts and parses a line: nullopt for a blank or a comment, and for a
    // bad line (reported). For players that run some commands themselves.
    std::optional<Command> takeLine(const std::string& line);
    // Reports a failure of the line taken last.
    void fail(const std::string& message);

    bool quitRequested() const { return quit_; }
    int failures() const { return failures_; }

  private:
    void print(const std::string& jsonLine);
    void settle();
    AppProcess& app_;
    std::ostream& out_;
    Options options_;
    int64_t lineNo_ = 0;
    int failures_ = 0;
    bool quit_ = false;
};

}  // namespace qv::driver
