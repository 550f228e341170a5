#pragma once
// Driver commands played in a window, for tests that drive the window from
// outside as a person would (the X server's mouse and keyboard) and look at
// what it shows. The lines come from a file or standard input, read on a
// helper thread as they arrive; the window runs its frames as usual, and
// before each one the commands due run in order. `wait` and `wait-until`
// hold the script while the window keeps running; `quit` or the end of the
// input closes the window.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/driver/HeadlessDriver.h"

namespace qv::driver {

class WindowScript {
  public:
    // The reader thread shares the input, which may outlive the window.
    WindowScript(AppProcess& app, std::ostream& out, std::shared_ptr<std::istream> in);
    ~WindowScript();
    WindowScript(const WindowScript&) = delete;
    WindowScript& operator=(const WindowScript&) = delete;

    // Runs the commands due now; the window calls it before every frame.
    void step();
    bool ok() const { return driver_.failures() == 0; }
    // Whether the last step stopped for a line the reader has not got to yet
    // (rather than for a wait or the end); a test on the virtual clock holds
    // its frames until the line is there.
    bool awaitingInput() const { return awaitingInput_; }

  private:
    struct Lines;
    // Whether the wait in progress is over (failing it on a time-out).
    bool waitOver();
    AppProcess& app_;
    HeadlessDriver driver_;
    std::shared_ptr<Lines> lines_;
    std::optional<Command> waiting_;
    int64_t startedMs_ = 0, deadlineMs_ = 0;
    bool awaitingInput_ = false;
};

}  // namespace qv::driver
