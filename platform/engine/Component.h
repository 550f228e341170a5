#pragma once
// Behaviour attached to a view. The engine calls onEnable/onDisable exactly when
// the view's activeInHierarchy changes, start once before the first update, and
// onDestroy when the view goes away.
#include <memory>

namespace qv {

class View;
struct ViewMap;
class RequiredViews;

class Component {
  public:
    virtual ~Component() = default;

    View& view() const { return *view_; }

    virtual void awake() {}                           // once, before the first onEnable
    virtual void onEnable() {}                        // "when shown"
    virtual void onDisable() {}                       // "when hidden"
    virtual void start() {}                           // once, before the first update
    virtual void update(float /*dtSeconds*/) {}       // every frame
    virtual void fixedUpdate(float /*dtSeconds*/) {}  // every fixed step
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {}

    // instantiate() copies components with clone(); a component that holds
    // pointers into its own subtree re-points them in remap(). Components
    // that cannot be copied return nullptr and are left out of the copy.
    virtual std::unique_ptr<Component> clone() const { return nullptr; }
    virtual void remap(const ViewMap& /*map*/) {}

    // The views the scene must give this component, and the ones it looks up
    // by name; the wiring check (platform/engine/Wiring.h) fails on a gap.
    virtual void requireViews(RequiredViews& /*need*/) const {}

  private:
    friend class View;
    View* view_ = nullptr;
    bool awoken_ = false;
    bool enabled_ = false;
    bool started_ = false;
};

// CRTP helper for components that are plain copies of themselves.
template <class Derived>
class Cloneable : public Component {
  public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace qv
