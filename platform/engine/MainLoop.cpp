#include "platform/engine/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/AppProcess.h"

namespace qv {

bool MainLoop::frame(double dtMs) {
    ++frames_;
    app_.scenes().collectGarbage();
    Scheduler& sched = app_.scheduler();
    for (auto& poll : pollers) poll();
    sched.runPosted();

    // Fixed steps keep their rate whatever the frame rate; a stalled frame is
    // caught up, but never by more than a few seconds of steps at once.
    const double step = std::max(1, app_.config.fixedStepMs);
    fixedAccumulatorMs_ = std::min(fixedAccumulatorMs_ + dtMs, step * 250);
    while (fixedAccumulatorMs_ + 1e-9 >= step) {
        fixedAccumulatorMs_ -= step;
        ++fixedSteps_;
        if (View* root = app_.scenes().root())
            root->runFixedUpdate(static_cast<float>(step / 1000));
    }

    sched.runDue();
    if (View* root = app_.scenes().root()) root->runUpdate(static_cast<float>(dtMs / 1000));
    sched.runEndOfFrame();
    app_.scenes().applyPending(app_);

    int interval = std::max(1, renderFrameInterval);
    bool drawIt = frames_ % static_cast<uint64_t>(interval) == 0 || drawRequested_;
    drawRequested_ = false;
    if (drawIt) {
        ++drawn_;
        if (draw) draw();
    }
    return drawIt;
}

void MainLoop::runFor(int64_t ms, double frameMs) {
    runUntil([] { return false; }, ms, frameMs);
}

bool MainLoop::runUntil(const std::function<bool()>& pred, int64_t timeoutMs, double frameMs) {
    if (pred()) return true;
    Clock& clock = app_.clock();
    if (VirtualClock* vc = app_.virtualClock()) {
        // The clock follows the summed frame lengths, rounded once, so that a run
        // of N ms moves it by exactly N ms.
        const int64_t startMs = vc->monotonicMs();
        const auto total = static_cast<double>(timeoutMs);
        double elapsed = 0;
        while (total - elapsed > 1e-6) {
            double dt = std::min(frameMs, total - elapsed);
            elapsed += dt;
            vc->advance(startMs + std::llround(elapsed) - vc->monotonicMs());
            frame(dt);
            if (pred()) return true;
        }
        return pred();
    }
    const int64_t start = clock.monotonicMs();
    int64_t last = start;
    while (clock.monotonicMs() - start < timeoutMs) {
        auto next = std::chrono::steady_clock::now() +
                    std::chrono::microseconds(static_cast<int64_t>(frameMs * 1000));
        int64_t now = clock.monotonicMs();
        frame(static_cast<double>(now - last));
        last = now;
        if (pred()) return true;
        app_.scheduler().sleepUntil(next);
    }
    return pred();
}

}  // namespace qv
