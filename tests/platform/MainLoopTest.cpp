// Main loop, scheduler and scene manager: fixed steps whatever the frame rate,
// waits and posted work in order on the main thread, scene loads by build
// position, and the application's pause, resume and quit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Ui.h"
#include "tests/platform/Recorder.h"
#include "tests/support/Phone.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs a Phone with small test scenes to check the main loop, the scheduler and the scene manager
// together. A typical test registers scenes by number, loads one, runs frames and compares what
// ran and in what order. The frames() helper moves the virtual clock and passes the same length to
// the loop, so waits and fixed steps see the same time. The scene tests share a journal that
// outlasts each tree, so it shows the old scene ending and the new one beginning. The last test
// uses a bare Scheduler with a real clock and a real thread.
struct StepCounter : Component {
    int steps = 0;
    float lastDt = 0;
    void fixedUpdate(float dt) override {
        ++steps;
        lastDt = dt;
    }
};

// Leaves the app's own scenes unregistered, so a test can fill the build positions from 0 with its
// own. The Phone is returned as a temporary and so is built directly in the caller's variable,
// without a copy or move.
Phone enginePhone(int fixedStepMs = 20) {
    PhoneOptions o;
    o.registerAppScenes = false;
    o.config.fixedStepMs = fixedStepMs;
    return Phone(o);
}

// Frames of a given length on the virtual clock, the clock moved first.
void frames(AppProcess& app, int count, int64_t ms) {
    for (int i = 0; i < count; ++i) {
        app.virtualClock()->advance(ms);
        app.loop().frame(static_cast<double>(ms));
    }
}

TEST(MainLoopTest, FixedStepsKeepTheirRateWhateverTheFrameRate) {
    struct Case {
        int stepMs;
        int64_t frameMs;
        int frameCount;
        int wantSteps;
    };
    // The steps wanted are the total time divided by the step length, rounded down, because time
    // left over carries into the next frame. 60 frames of 16 ms make 960 ms, or 48 steps of 20 ms;
    // 3 frames of 7 ms make 21 ms, one step with 1 ms left. One frame of 100 ms has to run 5 steps
    // by itself.
    for (Case c : {Case{20, 100, 1, 5}, Case{20, 16, 60, 48}, Case{20, 7, 3, 1},
                   Case{20, 40, 5, 10}, Case{10, 100, 1, 10}, Case{20, 20, 50, 50}}) {
        SCOPED_TRACE(::testing::Message() << c.stepMs << " ms steps, " << c.frameCount
                                          << " frames of " << c.frameMs << " ms");
        PhoneOptions o;
        o.registerAppScenes = false;
        o.config.fixedStepMs = c.stepMs;
        Phone phone(o);
        StepCounter* counter = nullptr;
        // The builder runs during the load, so counter is null until loadSceneNow() returns.
        phone.app().scenes().registerScene(0, [&](View& root, AppProcess&) {
            counter = &root.addChild("Ticker").add<StepCounter>();
        });
        phone.app().scenes().loadSceneNow(0);
        auto before = phone.app().loop().fixedStepsRun();
        frames(phone.app(), c.frameCount, c.frameMs);
        EXPECT_EQ(counter->steps, c.wantSteps);
        EXPECT_EQ(phone.app().loop().fixedStepsRun() - before, static_cast<uint64_t>(c.wantSteps));
        // Components are given the step length in seconds, not the frame length: 0.02 for 20 ms
        // steps, even in a frame of 100 ms.
        EXPECT_FLOAT_EQ(counter->lastDt, c.stepMs / 1000.f);
    }
}

TEST(MainLoopTest, WaitsResumeInOrderOfTheirTimeAndNeverEarly) {
    Phone phone = enginePhone();
    phone.app().scenes().registerScene(0, [](View&, AppProcess&) {});
    phone.load(0);
    auto& s = phone.app().scheduler();
    std::vector<std::string> ran;
    // The longest wait is set first, so the order has to come from the due times. The two waits of
    // 10 ms fall due together and keep the order they were set in.
    s.after(30, [&] { ran.push_back("30"); });
    s.after(10, [&] { ran.push_back("10a"); });
    s.after(10, [&] { ran.push_back("10b"); });
    s.atEndOfFrame([&] { ran.push_back("end"); });
    auto cancelled = s.after(5, [&] { ran.push_back("cancelled"); });
    s.cancel(cancelled);
    // The four frames fall 9, 10, 29 and 30 ms after the waits were set, so each due time is tried
    // one millisecond early and then exactly. The cancelled wait was due at 5 ms and would have
    // run in the first of them.
    frames(phone.app(), 1, 9);
    EXPECT_THAT(ran, ElementsAre("end"));
    frames(phone.app(), 1, 1);
    EXPECT_THAT(ran, ElementsAre("end", "10a", "10b"));
    frames(phone.app(), 1, 19);
    EXPECT_EQ(ran.size(), 3u);
    frames(phone.app(), 1, 1);
    EXPECT_THAT(ran, ElementsAre("end", "10a", "10b", "30"));
}

TEST(MainLoopTest, AZeroWaitScheduledByAWaitRunsInTheNextFrame) {
    Phone phone = enginePhone();
    phone.app().scenes().registerScene(0, [](View&, AppProcess&) {});
    phone.load(0);
    auto& s = phone.app().scheduler();
    int chain = 0;
    // Held in a std::function so that the lambda has a name by which it can schedule itself again.
    std::function<void()> again = [&] {
        ++chain;
        // Already due when it is set. If the scheduler ran it within the same frame, the chain
        // would never let that frame end.
        s.after(0, again);
    };
    s.after(0, again);
    frames(phone.app(), 3, 16);
    EXPECT_EQ(chain, 3);
}

TEST(MainLoopTest, WorkPostedFromOtherThreadsRunsInOrderOnTheMainThread) {
    Phone phone = enginePhone();
    phone.app().scenes().registerScene(0, [](View&, AppProcess&) {});
    phone.load(0);
    const auto mainThread = std::this_thread::get_id();
    // seen and allOnMain need no lock, because only the posted work writes to them and it runs
    // inside phone.frame(), on this thread.
    std::vector<int> seen;
    bool allOnMain = true;
    auto& s = phone.app().scheduler();
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            s.post([&, i] {
                seen.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
    });
    // All 200 items are queued before any frame runs, so the empty list shows that post() does not
    // run the work on the calling thread.
    worker.join();
    EXPECT_THAT(seen, IsEmpty()) << "posted work waits for the main loop";
    phone.frame();
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_TRUE(allOnMain);
}

TEST(MainLoopTest, PostingWhileTheLoopRunsLosesNothing) {
    Phone phone = enginePhone();
    phone.app().scenes().registerScene(0, [](View&, AppProcess&) {});
    phone.load(0);
    std::atomic<bool> done{false};
    // A plain int is enough, since the posted work that raises it runs in phone.frame() on this
    // thread. done is atomic because both threads use it.
    int received = 0;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) phone.app().scheduler().post([&] { ++received; });
        done = true;
    });
    while (!done) phone.frame();
    worker.join();
    // The worker may post its last items after the loop's final frame has emptied the queue but
    // before done is seen. This extra frame picks them up.
    phone.frame();
    EXPECT_EQ(received, 1000);
}

struct SceneLoadTest : ::testing::Test {
    Phone phone = enginePhone();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    void SetUp() override {
        for (int i : {0, 1}) {
            // i is captured by value because the builder runs later, at each load, when the loop
            // is long over.
            phone.app().scenes().registerScene(i, [this, i](View& root, AppProcess& app) {
                View& canvas = ui::page(root, "Canvas" + std::to_string(i));
                canvas.add<Recorder>(journal);
                // Each scene's button asks for the other one: 1 - i gives 1 in scene 0 and 0 in
                // scene 1.
                ui::onClick(ui::button(canvas, "Next", "Next", {}, {100, 40}, ui::kBlack),
                            [&app, i] { app.scenes().loadScene(1 - i); });
            });
        }
    }
};

TEST_F(SceneLoadTest, LoadingByBuildPositionReplacesTheTreeAtTheEndOfTheFrame) {
    phone.load(0);
    EXPECT_EQ(phone.scene(), 0);
    EXPECT_TRUE(phone.exists("Canvas0/Next"));
    journal->clear();

    // Belongs to scene 0's tree, so it must not be used after the frame that replaces that tree.
    View& next = phone.view("Canvas0/Next");
    next.click();
    EXPECT_EQ(phone.scene(), 0) << "the load waits for the end of the frame";
    EXPECT_TRUE(phone.app().scenes().hasPending());
    phone.frame();
    EXPECT_EQ(phone.scene(), 1);
    EXPECT_FALSE(phone.exists("Canvas0"));
    EXPECT_TRUE(phone.shown("Canvas1/Next"));
    Journal lifecycle;
    // "pdate" without its first letter matches both "update" and "Update", so the entries of
    // frames are dropped whichever way they are spelled.
    for (auto& e : *journal)
        if (e.find("pdate") == std::string::npos) lifecycle.push_back(e);
    // The old tree is disabled and destroyed before the new one wakes. Canvas1.start is missing
    // because the load comes at the end of the frame; it follows in the next one.
    EXPECT_THAT(lifecycle, ElementsAre("Canvas0.onDisable", "Canvas0.onDestroy", "Canvas1.awake",
                                       "Canvas1.onEnable"));
    phone.frame();
    EXPECT_THAT(Recorder::only(*journal, ".start"), ElementsAre("Canvas1.start"));

    // A position with no registered scene throws.
    EXPECT_THROW(phone.app().scenes().loadSceneNow(7), std::out_of_range);
}

TEST_F(SceneLoadTest, ASceneChangeDropsTheOldScenesWaitsButNotPersistentWork) {
    phone.load(0);
    bool sceneWait = false, persistent = false, endOfFrame = false;
    phone.app().scheduler().after(100, [&] { sceneWait = true; });
    phone.app().scheduler().afterPersistent(100, [&] { persistent = true; });
    phone.app().scenes().loadScene(1);
    phone.app().scheduler().atEndOfFrame([&] { endOfFrame = true; });
    phone.frame();
    EXPECT_TRUE(endOfFrame) << "end-of-frame work of the frame that asked for the load still runs";
    // 200 ms takes the clock well past both waits of 100 ms, so sceneWait stays false because its
    // wait was dropped, not because it was not yet due.
    phone.run(200);
    EXPECT_FALSE(sceneWait);
    EXPECT_TRUE(persistent);
}

TEST_F(SceneLoadTest, PauseResumeAndQuitReachTheEnabledComponents) {
    phone.app().scenes().registerScene(2, [this](View& root, AppProcess&) {
        root.addChild("Shown").add<Recorder>(journal);
        View& hidden = root.addChild("Hidden");
        hidden.add<Recorder>(journal);
        hidden.setActive(false);
    });
    phone.load(2);
    journal->clear();
    phone.pause();
    phone.resume();
    phone.quit();
    EXPECT_THAT(*journal, ElementsAre("Shown.pause", "Shown.resume", "Shown.quit"));
}

// A component that loads another scene at once from inside a broadcast or an
// update (the old tree is still being walked) must not pull the tree away.
struct LoadsOnPause : Component {
    AppProcess& app;
    explicit LoadsOnPause(AppProcess& a) : app(a) {}
    void onApplicationPause(bool paused) override {
        // Reacts to the pause only. The load happens while the broadcast is still going through
        // the tree that holds this component.
        if (paused) app.scenes().loadSceneNow(1);
    }
};
struct DestroysItself : Component {
    int updates = 0;
    void update(float) override {
        // Third destroys itself while its siblings are being visited; Fourth must still get its
        // turn in that walk, or it would outlive the check below.
        if (++updates == 2) view().destroy();
    }
};

TEST_F(SceneLoadTest, LoadingOrDestroyingFromInsideAWalkIsSafe) {
    phone.app().scenes().registerScene(3, [](View& root, AppProcess& app) {
        root.addChild("First").add<LoadsOnPause>(app);
        // Still to be visited when First's load replaces the tree, so the walk has to cope with a
        // view whose scene is already gone.
        root.addChild("Second").add<LoadsOnPause>(app);
        root.addChild("Third").add<DestroysItself>();
        root.addChild("Fourth").add<DestroysItself>();
    });
    phone.load(3);
    phone.frame();
    EXPECT_FALSE(phone.exists("Third"));
    EXPECT_FALSE(phone.exists("Fourth"));
    phone.frame();
    phone.pause();
    EXPECT_EQ(phone.scene(), 1);
    phone.frame();
    EXPECT_TRUE(phone.shown("Canvas1"));
}

TEST(MainLoopTest, TheDrawIntervalThinsDrawingOnly) {
    Phone phone = enginePhone();
    phone.app().scenes().registerScene(
        0, [](View& root, AppProcess&) { root.addChild("Ticker").add<StepCounter>(); });
    phone.load(0);
    int draws = 0;
    phone.app().loop().draw = [&] { ++draws; };
    // One frame in 10 is drawn, so 60 frames give 6 draws. At 20 ms each they still give 60 fixed
    // steps.
    phone.app().loop().renderFrameInterval = 10;
    auto framesBefore = phone.app().loop().framesRun();
    frames(phone.app(), 60, 20);
    EXPECT_EQ(phone.app().loop().framesRun() - framesBefore, 60u);
    EXPECT_EQ(draws, 6);
    EXPECT_EQ(phone.view("Ticker").get<StepCounter>()->steps, 60);
}

TEST(MainLoopTest, RunUntilStopsAsSoonAsThePredicateHolds) {
    Phone phone = enginePhone();
    phone.app().scenes().registerScene(0, [](View&, AppProcess&) {});
    phone.load(0);
    bool flag = false;
    phone.app().scheduler().after(500, [&] { flag = true; });
    auto t0 = phone.app().clock().monotonicMs();
    EXPECT_TRUE(phone.runUntil([&] { return flag; }, 10000));
    auto took = phone.app().clock().monotonicMs() - t0;
    EXPECT_GE(took, 500);
    // The wait is noticed only when a frame runs, so the end may come a little after 500 ms, but
    // by less than two frames.
    EXPECT_LT(took, 500 + 2 * Phone::kFrameMs);
    EXPECT_FALSE(phone.runUntil([] { return false; }, 100));
    // With a predicate that never holds, runUntil gives up once the clock has moved by exactly the
    // limit.
    EXPECT_EQ(phone.app().clock().monotonicMs() - t0 - took, 100);
}

}  // namespace
}  // namespace qv::test

namespace qv {
namespace {

// The main loop's sleep between frames ends when work is posted from another
// thread (network input), not at the planned frame.
TEST(SchedulerSleep, EndsWhenWorkIsPosted) {
    RealClock clock;
    Scheduler scheduler(clock);
    std::thread poster([&scheduler] {
        // Gives sleepUntil() time to begin, so that the post has to wake a thread already asleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        scheduler.post([] {});
    });
    const auto start = std::chrono::steady_clock::now();
    scheduler.sleepUntil(start + std::chrono::seconds(30));
    poster.join();
    // The planned sleep is 30 s. A limit of 20 s leaves a slow machine plenty of room and is
    // passed only if the post did not end the sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace qv
