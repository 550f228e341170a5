#pragma once
// Loud wiring. A controller lists the views the scene must give it and the
// ones it looks up by name (Component::requireViews); checkWiring walks a
// scene and names every gap, and lookups made with need() record a miss on the
// scene root instead of passing silently. The scene tests fail on either.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/View.h"

namespace qv {

class RequiredViews {
  public:
    RequiredViews(std::string owner, const View& sceneRoot)
        : owner_(std::move(owner)), root_(&sceneRoot) {}
    // A view the scene sets on the component.
    RequiredViews& operator()(const View* view, const char* field);
    // A view the component finds by path below `from` (View::find).
    RequiredViews& path(const View* from, std::string_view path);
    // A view the component finds by name anywhere below `from` (findNamed).
    RequiredViews& named(const View* from, std::string_view name);
    // A view the component finds by its path from the scene root.
    RequiredViews& scenePath(std::string_view path) { return this->path(root_, path); }
    const std::vector<std::string>& missing() const { return missing_; }

  private:
    std::string owner_;
    const View* root_;
    std::vector<std::string> missing_;
};

// Every gap in the scene below root: required views not set (or gone) and
// declared lookups that find nothing, then the misses need() recorded.
std::vector<std::string> checkWiring(const View& root);

// View::find and findNamed for views a controller cannot do without: a miss
// is recorded on the scene root and nullptr returned.
View* need(const View& from, std::string_view path);
View* needNamed(const View& from, std::string_view name);

}  // namespace qv
