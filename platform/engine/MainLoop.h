#pragma once
// One frame: posted work, fixed steps (as many as the elapsed time holds),
// due waits, update, end-of-frame work, scene loads, then the frame-rate
// policy decides whether the frame is drawn.
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class AppProcess;

class MainLoop {
  public:
    explicit MainLoop(AppProcess& app) : app_(app) {}

    // Runs one frame of dtMs milliseconds (the clock has already moved).
    // Returns whether the frame was drawn.
    bool frame(double dtMs);
    // Virtual clock: advances the clock frame by frame for ms milliseconds.
    // Real clock: runs frames in real time for ms milliseconds.
    void runFor(int64_t ms, double frameMs = 1000.0 / 60.0);
    // Runs until pred() is true or timeoutMs passed; returns pred().
    bool runUntil(const std::function<bool()>& pred, int64_t timeoutMs,
                  double frameMs = 1000.0 / 60.0);

    // Called for frames that are drawn (the front end's renderer).
    std::function<void()> draw;
    // This frame's content changed (network input was handled): it is drawn
    // whatever the interval.
    void requestDraw() { drawRequested_ = true; }
    // Draw only every n-th frame; the frame-rate policy sets it each frame.
    int renderFrameInterval = 1;
    // Frame pacing the front end honours: present in step with every display
    // refresh (vsync count) and aim at this many frames per second.
    int vSyncCount = 1;
    int targetFrameRate = 60;
    // Polled at the start of every frame (HTTP completions, sockets).
    std::vector<std::function<void()>> pollers;
    uint64_t framesRun() const { return frames_; }
    uint64_t framesDrawn() const { return drawn_; }
    uint64_t fixedStepsRun() const { return fixedSteps_; }

  private:
    AppProcess& app_;
    double fixedAccumulatorMs_ = 0;
    bool drawRequested_ = false;
    uint64_t frames_ = 0, drawn_ = 0, fixedSteps_ = 0;
};

}  // namespace qv
