#pragma once
// Animation player of one view: a clip of known length, float parameters
// ("Animation Speed": 1 forward, -1 backward), a player speed (1 running,
// 0 frozen) and events at points of the clip.
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv {

class Component;

class Animator {
  public:
    explicit Animator(float clipSeconds = 0.3f) : length_(clipSeconds) {}

    struct Event {
        float at;  // seconds into the clip
        std::function<void()> fn;
        // An event bound to a component: copies of the view (instantiate) call
        // the copy of that component instead.
        Component* owner = nullptr;
        std::function<void(Component&)> ownerFn;
    };

    float speed = 1;  // player speed
    void setFloat(const std::string& param, float value) { params_[param] = value; }
    float getFloat(const std::string& param) const;
    void addEvent(float atSeconds, std::function<void()> fn) {
        events_.push_back({atSeconds, std::move(fn), nullptr, {}});
    }
    void addEvent(float atSeconds, Component& owner, std::function<void(Component&)> fn) {
        events_.push_back({atSeconds, {}, &owner, std::move(fn)});
    }
    // After a copy: events of components in `copied` call their copies; those
    // of components in `dropped` (left out of the copy) are removed.
    void remapOwners(const std::unordered_map<const Component*, Component*>& copied,
                     const std::unordered_set<const Component*>& dropped);
    float length() const { return length_; }
    float time() const { return time_; }
    float normalizedTime() const { return length_ > 0 ? time_ / length_ : 1.f; }
    void setTime(float seconds) { time_ = seconds; }
    bool playing() const;

    // Moves the clip by dt * speed * "Animation Speed" and fires the events
    // passed or arrived at (the clip stops at its ends).
    void advance(float dt);
    // Called when the view is shown: the clip restarts from its start point.
    void rewind();
    void clearEvents() { events_.clear(); }
    const std::vector<Event>& events() const { return events_; }

  private:
    float length_;
    float time_ = 0;
    std::unordered_map<std::string, float> params_{{"Animation Speed", 1.f}};
    std::vector<Event> events_;
};

}  // namespace qv
