#pragma once
// Scenes registered by build position. Loading a scene tears the old tree down
// (onDisable/onDestroy) and builds the new one; the load happens at the end of
// the frame in which it was asked for.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/View.h"

namespace qv {

class AppProcess;

class SceneManager {
  public:
    using Builder = std::function<void(View& sceneRoot, AppProcess& app)>;

    void registerScene(int buildIndex, Builder builder);
    void loadScene(int buildIndex);     // deferred to the end of the frame
    void loadSceneNow(int buildIndex);  // immediate (start-up, tests)
    void applyPending(AppProcess& app);
    int activeScene() const { return active_; }
    bool hasPending() const { return pending_ >= 0; }
    View* root() const { return root_.get(); }
    void unload();  // tears the active scene down
    // Frees torn-down scenes and destroyed views; the main loop calls it at the
    // start of a frame, when no component code is running.
    void collectGarbage();
    void bind(AppProcess& app) { app_ = &app; }

  private:
    AppProcess* app_ = nullptr;
    std::map<int, Builder> builders_;
    std::unique_ptr<View> root_;
    std::vector<std::unique_ptr<View>> retired_;  // unloaded, freed by collectGarbage
    int active_ = -1;
    int pending_ = -1;
};

}  // namespace qv
