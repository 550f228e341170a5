// The headless driver against a small scene of the test's own: every command's
// output shape, errors as JSON lines, and time moving only with `wait`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/driver/HeadlessDriver.h"
#include "app/driver/ScreenshotHook.h"
#include "app/driver/WindowHook.h"
#include "app/driver/WindowScript.h"
#include "platform/engine/Ui.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Writes the application's lifecycle calls into a list owned by the fixture, so a test can check
// which arrived and in what order.
struct LifeJournal : Component {
    std::vector<std::string>* journal;
    explicit LifeJournal(std::vector<std::string>* j) : journal(j) {}
    void onApplicationPause(bool p) override { journal->push_back(p ? "pause" : "resume"); }
    void onApplicationQuit() override { journal->push_back("quit"); }
};

struct HeadlessDriverTest : ::testing::Test {
    // The app's own scenes are left out, which frees the scene numbers for the small ones
    // registered by these tests.
    Phone phone{PhoneOptions{.registerAppScenes = false}};
    std::vector<std::string> journal;
    std::ostringstream out;

    void SetUp() override {
        auto& scenes = phone.app().scenes();
        // Scene 0 has one view for each kind of command. The journal sits on the camera, outside
        // the canvas, so it does not show up in dumps of the canvas.
        scenes.registerScene(0, [this](View& root, AppProcess& app) {
            root.addChild("Main Camera").add<LifeJournal>(&journal);
            View& canvas = ui::page(root, "Main Canvas");
            ui::text(canvas, "Title", "Welcome", {0, 300}, {300, 40});
            View& popup = ui::popup(canvas, "Done Popup");
            ui::text(popup, "Message", "Saved", {}, {200, 40});
            // One tap has an immediate effect, the preference, and a delayed one, the pop-up after
            // 1500 ms. The timing tests rely on that gap.
            ui::onClick(ui::button(canvas, "Save Btn", "Save", {0, -200}, {200, 50},
                                   Color::rgb255(85, 122, 157)),
                        [&app, &popup] {
                            app.prefs().SetString("Saved", "yes");
                            app.scheduler().after(1500, [&popup] { popup.setActive(true); });
                        });
            ui::onClick(ui::button(canvas, "Next", "Next", {}, {10, 10}, ui::kBlack),
                        [&app] { app.scenes().loadScene(1); });
            View& name = ui::input(canvas, "Nick Name", "nickname", {}, {200, 40});
            name.onEndEdit.push_back(
                [&app](const std::string& t) { app.prefs().SetString("Nick", t); });
            ui::input(canvas, "Pin", "", {}, {100, 40}).password = true;
            // On is stored as 2 and off as 1, so a stored 2 shows that the toggle was switched on
            // and not merely touched.
            ui::toggle(canvas, "Vibration", {}, {50, 30}).onToggle.push_back([&app](bool on) {
                app.prefs().SetInt("Vibration", on ? 2 : 1);
            });
            ui::scrollArea(canvas, "List", {}, {300, 300});
        });
        scenes.registerScene(1, [](View& root, AppProcess&) { ui::page(root, "Second"); });
        phone.load(0);
    }

    // Runs a script; returns the JSON lines it printed.
    std::vector<json> run(const std::string& script, bool* ok = nullptr) {
        // The stream is shared by all runs of a test and must be emptied first. The driver is new
        // each time, but the app, its clock and its timers carry on, so a later run sees what an
        // earlier one started.
        out.str("");
        driver::HeadlessDriver d(phone.app(), out);
        std::istringstream in(script);
        bool result = d.run(in);
        if (ok) *ok = result;
        std::vector<json> lines;
        std::istringstream printed(out.str());
        // Each printed line must be a complete JSON value by itself; parse throws on anything
        // else, so stray output fails the test.
        for (std::string l; std::getline(printed, l);) lines.push_back(json::parse(l));
        return lines;
    }
};

TEST_F(HeadlessDriverTest, AScriptDrivesTheSceneAndEveryQueryPrintsOneJsonLine) {
    bool ok = false;
    // The tap goes to the label inside the button and must still press the button. The wait allows
    // 2000 ms, enough for the pop-up that comes after 1500.
    auto lines = run(R"(# a comment
text Main Canvas/Title
type "Main Canvas/Nick Name" Ann Lee
submit Main Canvas/Nick Name
toggle Main Canvas/Vibration
tap Main Canvas/Save Btn/Text
wait-until "Main Canvas/Done Popup" shown 2000
text Main Canvas/Done Popup/Message
text Main Canvas/Save Btn
prefs
scene
)",
                     &ok);
    EXPECT_TRUE(ok);
    // The three text queries, prefs and scene print one line each; the actions and the successful
    // wait print nothing.
    ASSERT_EQ(lines.size(), 5u) << out.str();
    // The outer parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces. A braced list of pairs that start with a string becomes a
    // JSON object.
    EXPECT_EQ(lines[0], (json{{"path", "Main Canvas/Title"}, {"text", "Welcome"}}));
    EXPECT_EQ(lines[1]["text"], "Saved");
    EXPECT_EQ(lines[2]["text"], "Save") << "a button's text is its label";
    EXPECT_EQ(lines[3],
              (json{{"prefs", {{"Nick", "Ann Lee"}, {"Saved", "yes"}, {"Vibration", 2}}}}));
    EXPECT_EQ(lines[4], (json{{"scene", 0}}));
}

TEST_F(HeadlessDriverTest, AFailedCommandPrintsAnErrorLineAndTheRunGoesOnButFails) {
    // Starts as true so that the false checked below must come from the run.
    bool ok = true;
    auto lines =
        run("tap Main Canvas/Done Popup/Message\n"
            "tap Main Canvas/Nowhere\n"
            "wait-until \"Main Canvas/Done Popup\" shown 100\n"
            "bogus\n"
            "scene\n",
            &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(lines.size(), 5u) << out.str();
    EXPECT_THAT(lines[0]["error"].get<std::string>(), HasSubstr("hidden"));
    EXPECT_EQ(lines[0]["line"], 1);
    // For a path that is not found, the error names the children of the last view that was found,
    // which helps to correct the script.
    EXPECT_THAT(lines[1]["error"].get<std::string>(), HasSubstr("'Main Canvas' has children"));
    EXPECT_THAT(lines[2]["error"].get<std::string>(), HasSubstr("not shown after 100 ms"));
    EXPECT_THAT(lines[3]["error"].get<std::string>(), HasSubstr("unknown command"));
    // Lines are counted from 1 within the script, and "bogus" is the fourth.
    EXPECT_EQ(lines[3]["line"], 4);
    EXPECT_EQ(lines[4], (json{{"scene", 0}}));
}

TEST_F(HeadlessDriverTest, TimeMovesOnlyWithWait) {
    auto t0 = phone.app().clock().monotonicMs();
    // None of these commands may advance the clock, although the tap has already set the timer for
    // the pop-up.
    run("tap Main Canvas/Save Btn\nprefs\ntree\ndump\n");
    EXPECT_EQ(phone.app().clock().monotonicMs(), t0);
    EXPECT_FALSE(phone.shown("Main Canvas/Done Popup"));
    // Stops one millisecond short of the 1500 ms delay; the single millisecond waited below then
    // makes the timer due. This pins the exact moment and shows that waits from separate runs add
    // up.
    run("wait 1499\n");
    EXPECT_EQ(phone.app().clock().monotonicMs(), t0 + 1499);
    EXPECT_FALSE(phone.shown("Main Canvas/Done Popup"));
    run("wait 1\n");
    EXPECT_TRUE(phone.shown("Main Canvas/Done Popup"));
}

TEST_F(HeadlessDriverTest, ATapThatLoadsASceneLoadsItWithinTheCommand) {
    // There is no wait between the tap and the queries, so a load put off until later would still
    // report scene 0. The tree holding only "Second" shows that the old views are gone too.
    auto lines = run("tap Main Canvas/Next\nscene\ntree\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (json{{"scene", 1}}));
    EXPECT_EQ(lines[1], (json{{"tree", {"Second"}}}));
}

TEST_F(HeadlessDriverTest, TreeListsHiddenViewsAndDumpShowsTheShownSubtree) {
    // Four digits, to match the four bullets expected in the dump.
    phone.view("Main Canvas/Pin").setInputText("1234");
    auto lines = run("tree\ndump Main Canvas\ndump Main Canvas/Done Popup\n");
    ASSERT_EQ(lines.size(), 3u);
    auto tree = lines[0]["tree"];
    EXPECT_THAT(tree, ::testing::Contains("Main Canvas/Done Popup/Message"));
    EXPECT_THAT(tree, ::testing::Contains("Main Canvas/Save Btn/Text"));
    EXPECT_EQ(tree[0], "Main Camera");

    const json& canvas = lines[1]["dump"];
    EXPECT_EQ(canvas["name"], "Main Canvas");
    std::vector<std::string> names;
    for (auto& c : canvas["children"]) names.push_back(c["name"]);
    EXPECT_THAT(names,
                ElementsAre("Title", "Save Btn", "Next", "Nick Name", "Pin", "Vibration", "List"))
        << "the hidden pop-up is left out";
    // The indexes follow the list of names above, from which the hidden pop-up is missing: 1 is
    // the button, 4 the PIN field and 5 the toggle.
    const json& save = canvas["children"][1];
    EXPECT_EQ(save["kind"], "button");
    // The scene's colour 85, 122, 157 in hexadecimal is 55, 7A, 9D, followed by full opacity as
    // FF.
    EXPECT_EQ(save["color"], "#557A9DFF");
    EXPECT_EQ(save["interactable"], true);
    EXPECT_EQ(save["position"], (json{0, -200}));
    EXPECT_EQ(save["children"][0]["text"], "Save");
    EXPECT_EQ(canvas["children"][4]["text"], "\u2022\u2022\u2022\u2022") << "a PIN is not printed";
    EXPECT_EQ(canvas["children"][5]["isOn"], false);
    // A hidden view is left out of its parent's dump, but one asked for by its own path is still
    // printed and marked as not shown.
    EXPECT_EQ(lines[2]["dump"]["shown"], false);
}

TEST_F(HeadlessDriverTest, PauseResumeAndQuitReachTheComponentsAndQuitEndsTheScript) {
    bool ok = false;
    // The scene query after quit would print a line if it ran, so empty output proves that the
    // script ended there. Ending by quit still counts as success.
    auto lines = run("pause\nresume\nquit\nscene\n", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(lines.empty()) << "nothing runs after quit";
    EXPECT_THAT(journal, ElementsAre("pause", "resume", "quit"));
}

TEST_F(HeadlessDriverTest, TheAppsOwnQuitControlEndsTheScript) {
    // Here the app itself sets exitRequested from a button, with no quit command in the script;
    // the driver has to notice it before the next line.
    phone.app().scenes().registerScene(2, [](View& root, AppProcess& app) {
        ui::onClick(
            ui::button(ui::page(root, "Third"), "Quit Btn", "Quit", {}, {10, 10}, ui::kBlack),
            [&app] { app.exitRequested = true; });
    });
    phone.load(2);
    bool ok = false;
    auto lines = run("tap Third/Quit Btn\nscene\n", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(lines.empty()) << "nothing runs after the app asked to end";
}

TEST_F(HeadlessDriverTest, NotificationsListsWhatTheSystemShowsForTheApp) {
    auto lines = run("notifications\n");
    ASSERT_EQ(lines.size(), 1u);
    // With nothing to show, the command still prints a line, with an empty array.
    EXPECT_EQ(lines[0], (json{{"notifications", json::array()}}));
    phone.notifications().show("Quorvel", "New note");
    lines = run("notifications\n");
    EXPECT_EQ(lines[0],
              json::parse(R"({"notifications":[{"title":"Quorvel","body":"New note"}]})"));
    phone.notifications().clearAll();
    EXPECT_EQ(run("notifications\n")[0]["notifications"], json::array());
}

TEST_F(HeadlessDriverTest, TheClipboardAndScreenshots) {
    // No screenshot hook is set yet, so the third command fails. The clipboard text has no spaces
    // to trim and must come back unchanged.
    auto lines = run("clipboard-set 0x1kabc+def\nclipboard-get\nscreenshot /tmp/x.png\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (json{{"clipboard", "0x1kabc+def"}}));
    EXPECT_THAT(lines[1]["error"].get<std::string>(), HasSubstr("cannot draw"));
    EXPECT_EQ(phone.clipboard().text, "0x1kabc+def");

    std::vector<std::string> files;
    // The hook refers to a vector local to this test, so the runs that use it must stay inside the
    // test body.
    phone.app().state<ScreenshotHook>().write = [&](AppProcess&, const std::string& f) {
        files.push_back(f);
        return f != "/bad.png";
    };
    lines = run("screenshot /tmp/shot 1.png\nscreenshot /bad.png\n");
    EXPECT_THAT(files, ElementsAre("/tmp/shot 1.png", "/bad.png"));
    // The first screenshot succeeds and prints nothing; only the one whose hook returned false
    // leaves a line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0]["error"].get<std::string>(), HasSubstr("could not write /bad.png"));
}

// `where` and `glyphs` answer from a window; a headless run has none.
TEST_F(HeadlessDriverTest, WhereAndGlyphsAskTheWindow) {
    // Without the window callbacks both commands must answer with an error line.
    auto lines = run("where Main Canvas/Save Btn\nglyphs\n");
    ASSERT_EQ(lines.size(), 2u);
    for (const json& l : lines) EXPECT_THAT(l["error"].get<std::string>(), HasSubstr("no window"));

    auto& window = phone.app().state<WindowHook>();
    // An empty result means that the view has no point to click, which the driver reports as an
    // error for the title below.
    window.where = [](View& v) -> std::optional<Vec2> {
        if (v.name != "Save Btn") return std::nullopt;
        // The fractions tell rounding from truncation: 100.4 becomes 100 and 700.6 becomes 701.
        return Vec2{100.4f, 700.6f};
    };
    // One short and one long code point check the format: 0x378 is padded to four digits as
    // U+0378, and 0x10FFFD keeps its six.
    window.undrawn = [] { return std::vector<char32_t>{0x378, 0x10FFFD}; };
    lines = run("where Main Canvas/Save Btn\nwhere Main Canvas/Title\nglyphs\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (json{{"path", "Main Canvas/Save Btn"}, {"x", 100}, {"y", 701}}));
    EXPECT_THAT(lines[1]["error"].get<std::string>(), HasSubstr("cannot be clicked now"));
    EXPECT_EQ(lines[2], (json{{"undrawn", {"U+0378", "U+10FFFD"}}}));
}

// In a window the script runs a little before every frame: waits hold it
// while the frames go on, a wait that times out fails and the script goes on,
// and the end of the input (or quit) asks the window to close.
TEST_F(HeadlessDriverTest, AWindowScriptWaitsWhileTheFramesRun) {
    auto in = std::make_shared<std::istringstream>(
        "tap Main Canvas/Save Btn\n"
        "wait-until \"Main Canvas/Done Popup\" shown 5000\n"
        "text Main Canvas/Done Popup/Message\n"
        "wait-until \"Main Canvas/Done Popup\" hidden 300\n"
        "scene\n");
    driver::WindowScript script(phone.app(), out, in);
    AppProcess& app = phone.app();
    const int64_t t0 = app.clock().monotonicMs();
    // The lines arrive from a reader thread, whenever it gets to them. Frames
    // take no wall time here, so a reader held up for a moment would let
    // seconds of virtual time pass: the frames wait for a line on its way.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The value -1 means not seen yet, so each time is taken once, at the first frame in which the
    // effect is visible.
    int64_t tappedAt = -1, askedAt = -1;
    // The loop normally ends when the script asks to close. The other two limits, 60 seconds of
    // virtual time and 30 of real time, keep a stuck script from hanging the test.
    while (!app.exitRequested && app.clock().monotonicMs() - t0 < 60000 &&
           std::chrono::steady_clock::now() < giveUp) {
        script.step();
        const int64_t now = app.clock().monotonicMs();
        if (tappedAt < 0 && app.prefs().GetString("Saved") == "yes") tappedAt = now;
        if (askedAt < 0 && out.str().find("Saved") != std::string::npos) askedAt = now;
        if (script.awaitingInput()) {
            std::this_thread::yield();
            continue;
        }
        // One frame of 20 ms, the grain in which the times above can be measured.
        phone.run(20);
    }
    EXPECT_TRUE(app.exitRequested) << "the input ended";
    // The pop-up stays open, so waiting for it to be hidden times out and marks the script as
    // failed, though its last line still ran.
    EXPECT_FALSE(script.ok());
    // Without this check a tap that was never seen would leave -1 and make the differences below
    // meaningless.
    ASSERT_GE(tappedAt, 0);
    EXPECT_GE(askedAt - tappedAt, 1500) << "the text was asked for once the pop-up showed";
    // The pop-up is due 1500 ms after the tap, and frames are 20 ms apart, so the bound leaves a
    // few frames to notice it and print the text.
    EXPECT_LT(askedAt - tappedAt, 1600);
    std::vector<json> lines;
    std::istringstream printed(out.str());
    for (std::string l; std::getline(printed, l);) lines.push_back(json::parse(l));
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0]["text"], "Saved");
    EXPECT_THAT(lines[1]["error"].get<std::string>(), HasSubstr("not hidden after 300 ms"));
    EXPECT_EQ(lines[1]["line"], 4);
    EXPECT_EQ(lines[2], (json{{"scene", 0}}));
}

TEST_F(HeadlessDriverTest, ScrollFlingsAndWaitLetsItPlay) {
    // The scroll only starts the movement; the wait gives it a second of virtual time to arrive
    // before the dump.
    auto lines = run("scroll \"Main Canvas/List\" 0 0.5\nwait 1000\ndump Main Canvas/List\n");
    ASSERT_EQ(lines.size(), 1u);
    // The comparison is exact, so the list must have come to rest on the target and not just near
    // it.
    EXPECT_EQ(lines[0]["dump"]["normalizedPosition"], (json{0, 0.5}));
}

}  // namespace
}  // namespace qv::test
