#include "platform/engine/SceneManager.h"

#include <stdexcept>

#include "platform/AppProcess.h"

namespace qv {

void SceneManager::registerScene(int buildIndex, Builder builder) {
    builders_[buildIndex] = std::move(builder);
}

void SceneManager::loadScene(int buildIndex) {
    pending_ = buildIndex;
}

void SceneManager::applyPending(AppProcess& app) {
    if (pending_ < 0) return;
    int next = pending_;
    pending_ = -1;
    app_ = &app;
    loadSceneNow(next);
}

void SceneManager::unload() {
    if (!root_) return;
    std::unique_ptr<View> old = std::move(root_);
    active_ = -1;
    old->teardown();
    if (app_) app_->scheduler().dropSceneTasks();
    // A component may have asked for the load from inside a walk of the old tree
    // (a pause broadcast, a click): the old tree stays in memory until then.
    retired_.push_back(std::move(old));
}

void SceneManager::collectGarbage() {
    auto dead = std::move(retired_);
    retired_.clear();
    dead.clear();
    if (root_) root_->collectGarbage();
}

void SceneManager::loadSceneNow(int buildIndex) {
    auto it = builders_.find(buildIndex);
    if (it == builders_.end())
        throw std::out_of_range("no scene at build position " + std::to_string(buildIndex));
    if (!app_) throw std::logic_error("SceneManager is not bound to a process");
    unload();
    auto root = std::make_unique<View>("");
    // Build first, then bring the whole tree to life at once, as a loaded scene file.
    it->second(*root, *app_);
    root_ = std::move(root);
    active_ = buildIndex;
    root_->makeLive();
}

}  // namespace qv
