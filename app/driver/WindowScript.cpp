/*
 * Plays script lines inside a running window, without blocking it. A reader thread queues the
 * lines, and each call of step() runs as many as it can, handing them to a HeadlessDriver. Waits
 * are not handed over: step() stores them with a deadline and returns, and later calls test them
 * until they are over. When the input has ended and the queue is empty, the app is asked to exit.
 */
#include "app/driver/WindowScript.h"

#include <deque>
#include <istream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/AppProcess.h"
#include "platform/engine/UserActions.h"

namespace qv::driver {

// Shared with the reader, which may stay blocked on the input after the
// window has closed.
struct WindowScript::Lines {
    // Held for every access to the two fields below, from either thread.
    std::mutex m;
    std::deque<std::string> queue;
    bool ended = false;
};

WindowScript::WindowScript(AppProcess& app, std::ostream& out, std::shared_ptr<std::istream> in)
    : app_(app), driver_(app, out), lines_(std::make_shared<Lines>()) {
    // The thread holds its own shares of the queue and the stream, so both outlive this object if
    // the reader is still blocked.
    std::thread([lines = lines_, in = std::move(in)] {
        std::string text;
        while (std::getline(*in, text)) {
            std::lock_guard lock(lines->m);
            lines->queue.push_back(text);
        }
        std::lock_guard lock(lines->m);
        lines->ended = true;
    }).detach();
}

WindowScript::~WindowScript() = default;

// Needs waiting_ to be set. True means the wait is finished, not that it succeeded: a timeout is
// reported as a failure and the script goes on.
bool WindowScript::waitOver() {
    const int64_t now = app_.clock().monotonicMs();
    const Command& c = *waiting_;
    if (c.name == "wait") return now >= deadlineMs_;
    View* v = actions::resolve(app_, c.args[0]);
    // Tested before the deadline, so a state reached just as time runs out still counts. A missing
    // view counts as hidden.
    if ((v && v->activeInHierarchy()) == (c.args[1] == "shown")) return true;
    if (now < deadlineMs_) return false;
    // No line is taken during a wait, so the driver reports this under the line number of the wait
    // itself.
    driver_.fail("'" + c.args[0] + "' not " + c.args[1] + " after " +
                 std::to_string(deadlineMs_ - startedMs_) + " ms");
    return true;
}

void WindowScript::step() {
    awaitingInput_ = false;
    while (!app_.exitRequested) {
        if (waiting_) {
            if (!waitOver()) return;
            waiting_.reset();
        }
        std::string text;
        {
            std::lock_guard lock(lines_->m);
            if (lines_->queue.empty()) {
                if (lines_->ended)
                    app_.exitRequested = true;  // the input ended
                else
                    awaitingInput_ = true;
                return;
            }
            text = std::move(lines_->queue.front());
            lines_->queue.pop_front();
        }
        std::optional<Command> c = driver_.takeLine(text);
        if (!c) continue;
        if (c->name == "wait" || c->name == "wait-until") {
            // The time is args[0] for `wait` and args[2] for `wait-until`. `wait-until A shown`
            // has two arguments, so it gets the default of 10000 ms.
            const size_t timeoutArg = c->name == "wait" ? 0 : 2;
            const int64_t ms = c->args.size() > timeoutArg
                                   ? std::stoll(c->args[timeoutArg])
                                   : HeadlessDriver::Options{}.defaultWaitUntilMs;
            startedMs_ = app_.clock().monotonicMs();
            deadlineMs_ = startedMs_ + ms;
            // The loop tests the wait at once, so `wait 0` or a state already reached lets the
            // next line run in the same step.
            waiting_ = std::move(c);
        } else if (c->name == "quit") {
            app_.exitRequested = true;  // the window closes and quits the app
        } else {
            // The two waits must not get here: execute would run the main loop itself until they
            // were over.
            driver_.execute(*c);
        }
    }
}

}  // namespace qv::driver
