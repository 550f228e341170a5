/*
 * Plays commands against an AppProcess and answers in JSON lines. A line goes through takeLine,
 * which counts and parses it, then execute, which acts through the actions functions or reads the
 * app's state and prints. Errors are thrown inside execute, and its single catch turns them into a
 * counted error line, so a failed command does not stop the run. run reads its input directly,
 * while runLive moves the reading to a thread so that frames continue between lines. Both end on
 * quit_ or the app's exitRequested and report success only if failures_ is still zero.
 */
#include "app/driver/HeadlessDriver.h"

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "app/driver/ScreenshotHook.h"
#include "app/driver/ViewJson.h"
#include "app/driver/WindowHook.h"
#include "platform/AppProcess.h"
#include "platform/engine/UserActions.h"

namespace qv::driver {

namespace {

using Json = nlohmann::ordered_json;

// Indent -1 keeps the output on one line, and UTF-8 is written unescaped. The `replace` handler
// turns invalid UTF-8 into U+FFFD; by default dump would throw, and from fail() that exception
// would leave execute's catch block.
std::string line(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The user actions report trouble as a text, empty on success. This turns it into an exception for
// execute to catch.
void check(const std::string& error) {
    if (!error.empty()) throw CommandError(error);
}

}  // namespace

// A separate overload rather than a default argument: inside the class, Options{} would need its
// member initializers before HeadlessDriver is complete.
HeadlessDriver::HeadlessDriver(AppProcess& app, std::ostream& out)
    : HeadlessDriver(app, out, Options{}) {}

HeadlessDriver::HeadlessDriver(AppProcess& app, std::ostream& out, Options options)
    : app_(app), out_(out), options_(options) {}

void HeadlessDriver::print(const std::string& jsonLine) {
    out_ << jsonLine << '\n';
    // Flushed per line so that a program reading through a pipe gets each answer before it sends
    // the next command.
    out_.flush();
}

void HeadlessDriver::fail(const std::string& message) {
    ++failures_;
    print(line(Json{{"error", message}, {"line", lineNo_}}));
}

// A user action lands inside a frame: a frame of no length lets the work it
// asked for at the end of the frame (a scene load) happen without moving time.
void HeadlessDriver::settle() {
    app_.loop().frame(0);
}

std::optional<Command> HeadlessDriver::takeLine(const std::string& text) {
    // Counted before parsing, so blank, comment and bad lines count too and the number in an error
    // matches the line in the input.
    ++lineNo_;
    try {
        return parseCommand(text);
    } catch (const ParseError& e) {
        fail(e.what());
        return std::nullopt;
    }
}

bool HeadlessDriver::executeLine(const std::string& text) {
    // takeLine returns nullopt both for a blank line and for a bad one. Only the failure count
    // tells them apart: unchanged means blank, which is a success.
    const int before = failures_;
    std::optional<Command> c = takeLine(text);
    if (failures_ != before) return false;
    return !c || execute(*c);
}

bool HeadlessDriver::execute(const Command& c) {
    const auto& n = c.name;
    // Indexed without size checks below, relying on the argument layout that parseCommand
    // guarantees. A Command built by hand must follow it.
    const auto& a = c.args;
    try {
        if (n == "tap") {
            check(actions::tap(app_, a[0]));
            settle();
        } else if (n == "type") {
            check(actions::type(app_, a[0], a[1]));
            settle();
        } else if (n == "submit") {
            check(actions::submit(app_, a[0]));
            settle();
        } else if (n == "toggle") {
            check(actions::toggle(app_, a[0]));
            settle();
        } else if (n == "scroll") {
            // No settle() here, unlike the actions above: scroll and drag run no frame of their
            // own.
            check(actions::scroll(app_, a[0], {std::stof(a[1]), std::stof(a[2])}));
        } else if (n == "drag") {
            check(actions::drag(app_, a[0], {std::stof(a[1]), std::stof(a[2])}));
        } else if (n == "wait") {
            app_.loop().runFor(std::stoll(a[0]), options_.frameMs);
        } else if (n == "wait-until") {
            const std::string& path = a[0];
            bool wantShown = a[1] == "shown";
            int64_t timeout = a.size() > 2 ? std::stoll(a[2]) : options_.defaultWaitUntilMs;
            auto reached = [&] {
                // Looked up afresh on each test, since the view may appear or vanish during the
                // wait. A path that finds nothing counts as hidden, so waiting for `hidden`
                // succeeds on a missing view.
                View* v = actions::resolve(app_, path);
                return (v && v->activeInHierarchy()) == wantShown;
            };
            if (!app_.loop().runUntil(reached, timeout, options_.frameMs))
                throw CommandError("'" + path + "' not " + a[1] + " after " +
                                   std::to_string(timeout) + " ms");
        } else if (n == "dump") {
            std::string path = a.empty() ? std::string() : a[0];
            View* v = actions::resolve(app_, path);
            if (!v) throw CommandError(actions::describeMissing(app_, path));
            print(line(Json{{"dump", dumpView(*v)}}));
        } else if (n == "tree") {
            View* root = app_.scenes().root();
            // With no scene root the answer is an empty list, not an error.
            print(line(Json{{"tree", root ? treePaths(*root) : std::vector<std::string>{}}}));
        } else if (n == "text") {
            View* v = actions::resolve(app_, a[0]);
            if (!v) throw CommandError(actions::describeMissing(app_, a[0]));
            print(line(Json{{"path", a[0]}, {"text", displayedText(*v)}}));
        } else if (n == "prefs") {
            Json prefs = Json::object();
            for (auto& [key, value] : app_.prefs().all()) {
                // Text values become JSON strings and the others JSON numbers, so "5" and 5 stay
                // distinct in the output.
                if (auto* s = std::get_if<std::string>(&value))
                    prefs[key] = *s;
                else
                    prefs[key] = std::get<int32_t>(value);
            }
            print(line(Json{{"prefs", prefs}}));
        } else if (n == "scene") {
            print(line(Json{{"scene", app_.scenes().activeScene()}}));
        } else if (n == "pause") {
            app_.pause(true);
            settle();
        } else if (n == "resume") {
            app_.pause(false);
            settle();
        } else if (n == "quit") {
            app_.quit();
            // Ends the reading loops; the command itself counts as a success.
            quit_ = true;
        } else if (n == "clipboard-set") {
            app_.clipboard->setText(a[0]);
        } else if (n == "clipboard-get") {
            print(line(Json{{"clipboard", app_.clipboard->getText()}}));
        } else if (n == "notifications") {
            // Only the in-memory area can list what it has shown; with another kind the cast gives
            // null and the command fails.
            auto* area = dynamic_cast<InMemoryNotifications*>(app_.notifications.get());
            if (!area) throw CommandError("the notifications go to the desktop in this run");
            Json list = Json::array();
            for (const auto& shown : area->shown())
                list.push_back(Json{{"title", shown.title}, {"body", shown.body}});
            print(line(Json{{"notifications", list}}));
        } else if (n == "screenshot") {
            auto& hook = app_.state<ScreenshotHook>();
            // An empty function means that no front end was installed for this process, which is
            // reported apart from a failed write.
            if (!hook.write) throw CommandError("this build cannot draw the screen (no front end)");
            if (!hook.write(app_, a[0])) throw CommandError("could not write " + a[0]);
        } else if (n == "where") {
            auto& window = app_.state<WindowHook>();
            if (!window.where) throw CommandError("there is no window in this run");
            View* v = actions::resolve(app_, a[0]);
            if (!v) throw CommandError(actions::describeMissing(app_, a[0]));
            auto at = window.where(*v);
            // The view exists but has no point where a click would reach it, a different error
            // from a path that finds nothing.
            if (!at) throw CommandError("'" + a[0] + "' cannot be clicked now");
            print(line(Json{{"path", a[0]},
                            {"x", static_cast<int>(std::lround(at->x))},
                            {"y", static_cast<int>(std::lround(at->y))}}));
        } else if (n == "glyphs") {
            auto& window = app_.state<WindowHook>();
            if (!window.undrawn) throw CommandError("there is no window in this run");
            Json list = Json::array();
            for (char32_t ch : window.undrawn()) {
                char hex[16];
                // At least four hex digits: 0x41 gives U+0041 and 0x1F600 gives U+1F600.
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(ch));
                list.push_back(hex);
            }
            print(line(Json{{"undrawn", list}}));
        } else {
            // parseCommand has already refused unknown names, so this catches a Command built
            // elsewhere or a name added to the parser alone.
            throw CommandError("unknown command '" + n + "'");
        }
        return true;
    } catch (const std::exception& e) {
        // Typed errors of the app (storage, a scene builder) reach the script too.
        fail(e.what());
        return false;
    }
}

bool HeadlessDriver::run(std::istream& in) {
    std::string text;
    // The app's own Quit control ends the run like the quit command.
    while (!quit_ && !app_.exitRequested && std::getline(in, text)) executeLine(text);
    return failures_ == 0;
}

bool HeadlessDriver::runLive(std::istream& in) {
    // The reader may stay blocked on the input after quit; it only touches this
    // shared box, which it co-owns.
    struct Box {
        // Guards both fields below, which the reader fills and the main loop drains.
        std::mutex m;
        std::deque<std::string> lines;
        bool ended = false;
    };
    auto box = std::make_shared<Box>();
    std::thread([box, &in] {
        std::string text;
        while (std::getline(in, text)) {
            std::lock_guard lock(box->m);
            box->lines.push_back(text);
        }
        std::lock_guard lock(box->m);
        box->ended = true;
    }).detach();
    auto ready = [&] {
        std::lock_guard lock(box->m);
        // `ended` must wake the wait too, or the loop would go on running frames after the last
        // line.
        return !box->lines.empty() || box->ended || app_.exitRequested;
    };
    while (!quit_ && !app_.exitRequested) {
        // runUntil gives up after 1000 ms without a line; the empty loop simply starts it again.
        while (!app_.loop().runUntil(ready, 1000, options_.frameMs)) {
        }
        if (app_.exitRequested) break;
        std::string text;
        {
            std::lock_guard lock(box->m);
            // Tested on the queue rather than on `ended`, so lines still queued when the input
            // ends are all played first.
            if (box->lines.empty()) break;  // input ended
            text = std::move(box->lines.front());
            box->lines.pop_front();
        }
        // Run after the lock is released, so the reader can queue more lines during a long `wait`.
        executeLine(text);
    }
    return failures_ == 0;
}

}  // namespace qv::driver
