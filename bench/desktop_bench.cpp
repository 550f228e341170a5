// The desktop front end under load that matters to a user: the CPU an open,
// idle window costs with the frame-rate policy against drawing every frame;
// the cold start to the first drawn frame; resident memory idle in the main
// scene. Needs a display: run under xvfb-run -a when there is none.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "desktop/DesktopWindow.h"
#include "desktop/SoftwareSurface.h"
#include "platform/AppProcess.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UserActions.h"
#include "platform/net/BeastWebSocketFactory.h"
#include "platform/net/CurlHttpClient.h"
#include "scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

// Scheduler-exact CPU time of every thread of the process (not tick samples).
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Where the resident memory is, from the process's own mappings: the heap and
// other anonymous memory (malloc arenas, thread stacks, SDL surfaces), font
// files, the GL and X libraries, other libraries, the program itself. With
// malloc's own count of what it hands out and what it holds free.
std::map<std::string, double> residentBreakdownMb() {
    std::map<std::string, double> kb;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, where = "anon_mb";
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, path;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields >> std::ws, path);
            auto has = [&path](const char* s) { return path.find(s) != std::string::npos; };
            if (path.empty() || path == "[heap]" || path.rfind("[anon", 0) == 0)
                where = "anon_mb";
            else if (path == "[stack]")
                where = "stack_mb";
            else if (has(".ttf") || has(".otf") || has(".ttc"))
                where = "fonts_mb";
            else if (has("dri") || has("LLVM") || has("libGL") || has("gallium") || has("libX") ||
                     has("libxcb") || has("/SYSV") || has("/memfd:") || has("/dev/shm"))
                where = "gl_x_mb";
            else if (has(".so"))
                where = "libs_mb";
            else if (path.front() == '/')
                where = "exe_files_mb";
            else
                where = "other_mb";
        } else if (line.rfind("Rss:", 0) == 0) {
            kb[where] += std::stod(line.substr(4));
        }
    }
    std::map<std::string, double> mb;
    for (const auto& [k, v] : kb) mb[k] = v / 1024.0;
    const struct mallinfo2 mi = ::mallinfo2();
    mb["malloc_used_mb"] = static_cast<double>(mi.uordblks + mi.hblkhd) / 1048576.0;
    mb["malloc_free_mb"] = static_cast<double>(mi.fordblks) / 1048576.0;
    return mb;
}

void quitWindow() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Holds the interval the policy would choose, measures CPU over the steady
// part of the run (after the window, GL and fonts are up), then closes the window.
struct Pacer : Component {
    AppProcess* app = nullptr;
    int interval = 1;
    double warmup = 1, seconds = 3;
    Clock::time_point started = Clock::now();
    double cpuAtWarm = -1, wallAtWarm = 0, cpuPct = 0;
    void update(float) override {
        app->loop().renderFrameInterval = interval;
        const double t = std::chrono::duration<double>(Clock::now() - started).count();
        if (cpuAtWarm < 0 && t >= warmup) {
            cpuAtWarm = cpuSeconds();
            wallAtWarm = t;
        }
        if (cpuAtWarm >= 0 && t >= warmup + seconds) {
            cpuPct = 100 * (cpuSeconds() - cpuAtWarm) / (t - wallAtWarm);
            quitWindow();
        }
    }
};

// A page like the inbox: a title, ten rows with names and counts, a bottom bar;
// `note` is shown on the first row.
void buildInboxLikeScene(View& root, const std::string& note = "Friend 0") {
    ui::page(root, "Background", Color::rgb255(244, 246, 250));
    ui::text(root, "Title", "Messages", {0, 370}, {350, 50}, 28, Color::rgb255(31, 45, 58));
    View& list = ui::scrollArea(root, "List", {0, 20}, {370, 620});
    View& rows = ui::node(list.at("Viewport"), "Rows", {0, 0}, {370, 620});
    for (int i = 0; i < 10; ++i) {
        View& row =
            ui::button(rows, "Row", "", {0, 270 - 62.f * i}, {360, 56}, ui::kWhite, ui::kBlack, 12);
        ui::text(row, "NickName", i == 0 ? note : "Friend " + std::to_string(i), {-60, 8},
                 {220, 24}, 17, Color::rgb255(31, 45, 58), TextAlign::Left);
        ui::text(row, "Timestamp", "01/02 PM 3:04", {-60, -14}, {220, 18}, 12,
                 Color::rgb255(120, 130, 140), TextAlign::Left);
        ui::panel(row, "Badge", Color::rgb255(85, 122, 157), {150, 0}, {36, 24}, 12);
    }
    View& bar = ui::panel(root, "BottomBar", ui::kWhite, {0, -392}, {390, 60});
    for (int i = 0; i < 4; ++i)
        ui::button(bar, "Tab", "Tab", {-146.f + 97.f * i, 0}, {90, 50}, ui::kClear,
                   Color::rgb255(85, 122, 157));
}

// CPU per second of an open window that nothing moves in, in one run: first
// drawing every 10th frame as the policy does when idle, then every frame.
void BM_IdleWindowCpu(benchmark::State& state) {
    double policyPct = 0, everyPct = 0;
    for (auto _ : state) {
        for (int interval : {10, 1}) {
            auto app = AppProcess::inMemory();
            Pacer* pacer = nullptr;
            app->scenes().registerScene(0, [&](View& root, AppProcess& a) {
                buildInboxLikeScene(root);
                pacer = &root.add<Pacer>();
                pacer->app = &a;
                pacer->interval = interval;
            });
            app->scenes().loadSceneNow(0);
            if (desktop::runWindow(*app, {}, {}) != 0) {
                state.SkipWithError("no display: run under xvfb-run -a");
                return;
            }
            (interval == 1 ? everyPct : policyPct) = pacer->cpuPct;
        }
    }
    state.counters["policy_cpu_pct"] = policyPct;
    state.counters["every_frame_cpu_pct"] = everyPct;
    state.counters["every_frame_over_policy"] = policyPct > 0 ? everyPct / policyPct : 0;
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

// One drawn frame of the inbox-like page into the software surface (390 x 844).
void BM_DrawFrameSoftware(benchmark::State& state) {
    auto app = AppProcess::inMemory();
    app->scenes().registerScene(0, [](View& root, AppProcess&) { buildInboxLikeScene(root); });
    app->scenes().loadSceneNow(0);
    desktop::SoftwareSurface surface(*app);
    for (auto _ : state) surface.context().render(desktop::RenderMode::Live, {}, nullptr);
}
BENCHMARK(BM_DrawFrameSoftware)->Unit(benchmark::kMillisecond);

// From nothing (no process object, no window) to the start scene on screen.
// Where the time goes: process_ms (preferences on disk, key store), scene_ms
// (the start scene built), window_ms (SDL video, window, renderer), and the
// rest of first_frame_ms is the first frame itself (fonts, textures, drawing).
void BM_ColdStartToFirstFrame(benchmark::State& state) {
    double ms = 0, processMs = 0, sceneMs = 0, windowMs = 0;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    for (auto _ : state) {
        const test::TempDir dir("quorvel-bench-cold");
        const auto t0 = Clock::now();
        auto app = AppProcess::onDisk({}, dir.str(), false);
        processMs = since(t0);
        registerScenes(app->scenes());
        app->scenes().loadSceneNow(kStartScene);
        sceneMs = since(t0) - processMs;
        desktop::WindowHooks hooks;
        AppProcess* a = app.get();
        hooks.onOpen = [&, a](SDL_Window*) {
            windowMs = since(t0) - processMs - sceneMs;
            auto inner = a->loop().draw;
            a->loop().draw = [&, inner, first = true]() mutable {
                inner();
                if (first) {
                    ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    first = false;
                    quitWindow();
                }
            };
        };
        if (desktop::runWindow(*app, {}, hooks) != 0) {
            state.SkipWithError("no display: run under xvfb-run -a");
            return;
        }
    }
    state.counters["first_frame_ms"] = ms;
    state.counters["process_ms"] = processMs;
    state.counters["scene_ms"] = sceneMs;
    state.counters["window_ms"] = windowMs;
}
BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Resident memory after the main scene has sat in the window for 3 s. The
// message server is a closed loopback port: the app keeps trying to connect.
void BM_IdleMainSceneMemory(benchmark::State& state) {
    double mb = 0;
    std::map<std::string, double> parts;
    for (auto _ : state) {
        AppConfig config;
        config.messageServerHost = "127.0.0.1:9";
        const test::TempDir dir("quorvel-bench-memory");
        auto app = AppProcess::onDisk(config, dir.str(), false);
        app->webSockets = std::make_shared<BeastWebSocketFactory>();
        auto http = std::make_shared<CurlHttpClient>();
        app->http = http;
        app->loop().pollers.push_back([http] { http->poll(); });
        registerScenes(app->scenes());
        app->scenes().loadSceneNow(kMainScene);
        desktop::WindowHooks hooks;
        AppProcess* a = app.get();
        hooks.onOpen = [a, &mb, &parts](SDL_Window*) {
            a->scheduler().afterPersistent(3000, [&mb, &parts] {
                mb = residentMb();
                parts = residentBreakdownMb();
                // QV_BENCH_SMAPS=FILE keeps the mappings themselves for a closer look.
                if (const char* keep = std::getenv("QV_BENCH_SMAPS"))
                    std::ofstream(keep) << std::ifstream("/proc/self/smaps").rdbuf();
                quitWindow();
            });
        };
        if (desktop::runWindow(*app, {}, hooks) != 0) {
            state.SkipWithError("no display: run under xvfb-run -a");
            return;
        }
    }
    state.counters["resident_mb"] = mb;
    for (const auto& [k, v] : parts) state.counters[k] = v;
}
BENCHMARK(BM_IdleMainSceneMemory)->Iterations(1)->Unit(benchmark::kSecond);

// The main scene in the window under the app's own frame-rate policy, CPU
// over 3 s once the window is quiet. Arg 0: idle from the start; arg 1: idle
// after a note was read on the reading screen's own road: the screen opened
// as the inbox opens it (IsBurning raised), the paper shown, the burn played
// as the confirmation's answer starts it until its end restores the paper,
// then the back button tapped; arg 2: every frame drawn.
void BM_MainSceneIdleCpu(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    double pct = 0;
    bool flagsDown = false;
    for (auto _ : state) {
        const test::TempDir dir("quorvel-bench-idle");
        auto app = AppProcess::onDisk({}, dir.str(), false);
        registerScenes(app->scenes());
        app->scenes().loadSceneNow(kMainScene);
        AppProcess* a = app.get();
        const auto t0 = Clock::now();
        double cpuAt = -1, wallAt = 0;
        const std::string see = "MainCanvas/Message/SeeMsg";
        int step = 0;
        std::string failed;
        flagsDown = false;
        std::function<void()> tick = [&] {
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            View* root = a->scenes().root();
            if (mode == 1 && root && step == 0 && t > 0.5) {
                root->at(see).setActive(true);
                a->fps.IsBurning = true;
                root->at(see + "/Paper/MsgText").text = "\u3053\u3093\u306b\u3061\u306f \U0001F600";
                ++step;
            } else if (mode == 1 && root && step == 1 && t > 1) {
                root->at(see + "/BurningAnimation").setActive(true);  // the burn, to PaperOn
                ++step;
            } else if (mode == 1 && root && step == 2 && t > 4) {
                failed = actions::tap(*a, see + "/BackBtn");
                ++step;
            }
            if (mode == 2) a->scheduler().atEndOfFrame([a] { a->loop().renderFrameInterval = 1; });
            const double quietFrom = mode == 1 ? 5 : 3;
            if (cpuAt < 0 && t >= quietFrom) {
                cpuAt = cpuSeconds();
                wallAt = t;
            }
            if (cpuAt >= 0 && t >= quietFrom + 3) {
                pct = 100 * (cpuSeconds() - cpuAt) / (t - wallAt);
                const FrameRateFlags& f = a->fps;
                flagsDown = !f.IsPlayingAnimation && !f.IsBurning && !f.IsQROn && !f.IsScroll &&
                            !f.IsInfiniteScroll && f.FpsInteger == 0;
                quitWindow();
                return;
            }
            a->scheduler().afterPersistent(mode == 2 ? 1 : 50, tick);
        };
        desktop::WindowHooks hooks;
        hooks.onOpen = [&](SDL_Window*) { a->scheduler().afterPersistent(1, tick); };
        if (desktop::runWindow(*app, {}, hooks) != 0) {
            state.SkipWithError("no display: run under xvfb-run -a");
            return;
        }
        if (!failed.empty()) {
            state.SkipWithError(("the back button: " + failed).c_str());
            return;
        }
    }
    state.counters["cpu_pct"] = pct;
    state.counters["flags_down"] = flagsDown ? 1 : 0;  // every frame-rate flag, at the end
}
BENCHMARK(BM_MainSceneIdleCpu)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

// Start-up and memory with the fonts loaded on demand: arg 0 shows Latin text
// only, arg 1 a Japanese note with an emoji on the first row (the CJK and
// emoji glyphs join the atlas when it appears).
void BM_FontsStartAndMemory(benchmark::State& state) {
    const bool cjk = state.range(0) == 1;
    double firstMs = 0, mb = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto app = AppProcess::inMemory();
        app->scenes().registerScene(0, [cjk](View& root, AppProcess&) {
            buildInboxLikeScene(
                root, cjk ? "\u65E5\u672C\u8A9E\u306E\u30E1\u30E2 \U0001F600" : "Friend 0");
        });
        app->scenes().loadSceneNow(0);
        AppProcess* a = app.get();
        desktop::WindowHooks hooks;
        hooks.onOpen = [&, a](SDL_Window*) {
            auto inner = a->loop().draw;
            a->loop().draw = [&, inner, first = true]() mutable {
                inner();
                if (!first) return;
                first = false;
                firstMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                a->scheduler().afterPersistent(1500, [&mb] {
                    mb = residentMb();
                    quitWindow();
                });
            };
        };
        if (desktop::runWindow(*app, {}, hooks) != 0) {
            state.SkipWithError("no display: run under xvfb-run -a");
            return;
        }
    }
    state.counters["first_frame_ms"] = firstMs;
    state.counters["resident_mb"] = mb;
}
BENCHMARK(BM_FontsStartAndMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
