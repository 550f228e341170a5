// The engine's per-frame cost: an idle frame of a 2,000-view scene (frame-rate
// decision, due fixed steps, update pass, no drawing) and one fixed step.
#include <benchmark/benchmark.h>

#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "shell/fps/FpsController.h"

namespace {

using namespace qv;

// Stands for the screen controllers: most views carry none, some do.
struct Idle : Component {
    int ticks = 0;
    void update(float) override { ++ticks; }
    void fixedUpdate(float) override { ++ticks; }
};

constexpr int kPages = 20, kPanels = 10, kRows = 9;  // 20 + 200 + 1800 = 2,020 views

void buildTree(View& root, AppProcess& app) {
    root.addChild("Main Camera").add<FpsController>(app);
    View& canvas = ui::page(root, "MainCanvas");
    for (int p = 0; p < kPages; ++p) {
        View& page = ui::page(canvas, "Page" + std::to_string(p));
        for (int q = 0; q < kPanels; ++q) {
            View& panel = ui::panel(page, "Panel" + std::to_string(q), ui::kWhite, {}, {390, 60});
            // Idle goes on panels alone, so the update passes meet 20 * 10 = 200 counting
            // components; pages and rows get none here.
            panel.add<Idle>();
            // Rows run downward 60 apart: row 0 sits at y = 130, row 8 at 130 - 480 = -350.
            for (int r = 0; r < kRows; ++r)
                ui::text(panel, "Row" + std::to_string(r), "text", {0, 130.f - 60 * r}, {300, 40});
        }
    }
}

std::unique_ptr<AppProcess> idleScene() {
    auto app = AppProcess::inMemory();
    app->scenes().registerScene(0, buildTree);
    app->scenes().loadSceneNow(0);
    app->loop().runFor(100);  // every component started
    return app;
}

size_t countViews(View& root) {
    size_t n = 0;
    root.forEach([&](View&) { ++n; });
    return n - 1;  // not the unnamed scene root
}

void BM_IdleFrame(benchmark::State& state) {
    auto app = idleScene();
    VirtualClock& clock = *app->virtualClock();
    for (auto _ : state) {
        // Moves the clock by the same 16 ms that frame() is told, so the clock and the frame step
        // agree.
        clock.advance(16);
        benchmark::DoNotOptimize(app->loop().frame(16.0));
    }
    // Tested once, after the last frame: at another interval the figure would not describe an idle
    // frame, so the run is reported as an error.
    if (app->loop().renderFrameInterval != FpsController::kIdleFrameInterval)
        state.SkipWithError("the scene is not idle");
    state.counters["views"] = static_cast<double>(countViews(*app->scenes().root()));
}
BENCHMARK(BM_IdleFrame);

void BM_FixedStep(benchmark::State& state) {
    auto app = idleScene();
    View& root = *app->scenes().root();
    // Steps the view tree directly, past the loop and its clock, so an iteration is exactly one
    // step of 0.02 s.
    for (auto _ : state) root.runFixedUpdate(0.02f);
    state.counters["views"] = static_cast<double>(countViews(root));
}
BENCHMARK(BM_FixedStep);

void BM_PolicyDecision(benchmark::State& state) {
    // Both stay default-constructed, so the timing covers just the path taken for that state.
    FrameRateFlags flags;
    InputState input;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FpsController::frameInterval(flags, input));
        // The inputs never change between iterations; the barrier discourages the compiler from
        // computing the decision once and reusing it.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolicyDecision);

}  // namespace

BENCHMARK_MAIN();
