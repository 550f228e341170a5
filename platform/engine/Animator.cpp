#include "platform/engine/Animator.h"

#include <algorithm>

namespace qv {

float Animator::getFloat(const std::string& param) const {
    auto it = params_.find(param);
    return it == params_.end() ? 0.f : it->second;
}

bool Animator::playing() const {
    float rate = speed * getFloat("Animation Speed");
    if (rate > 0) return time_ < length_;
    if (rate < 0) return time_ > 0;
    return false;
}

void Animator::remapOwners(const std::unordered_map<const Component*, Component*>& copied,
                           const std::unordered_set<const Component*>& dropped) {
    std::vector<Event> kept;
    for (auto& e : events_) {
        if (e.owner && dropped.count(e.owner)) continue;
        if (e.owner) {
            auto it = copied.find(e.owner);
            if (it != copied.end()) e.owner = it->second;
        }
        kept.push_back(std::move(e));
    }
    events_ = std::move(kept);
}

void Animator::rewind() {
    time_ = 0;
}

void Animator::advance(float dt) {
    float rate = speed * getFloat("Animation Speed");
    if (rate == 0 || dt <= 0) return;
    float before = time_;
    float after = std::clamp(before + dt * rate, 0.f, length_);
    if (after == before) return;  // resting at an end: its event already fired
    // Events passed or arrived at, in the order of play. The clip is at an event's
    // point while it runs; an event that changes the rate (a stop) holds the clip
    // there, and events further on are not reached.
    std::vector<Event> due;
    for (const auto& e : events_) {
        bool crossed =
            rate > 0 ? (e.at > before && e.at <= after) || (before == 0 && e.at == 0)
                     : (e.at < before && e.at >= after) || (before == length_ && e.at == length_);
        if (crossed) due.push_back(e);
    }
    std::stable_sort(due.begin(), due.end(), [rate](const Event& a, const Event& b) {
        return rate > 0 ? a.at < b.at : a.at > b.at;
    });
    bool held = false;
    float heldAt = 0;
    for (auto& e : due) {
        if (held && e.at != heldAt) break;
        time_ = e.at;
        if (e.owner)
            e.ownerFn(*e.owner);
        else
            e.fn();
        if (!held && speed * getFloat("Animation Speed") != rate) {
            held = true;
            heldAt = e.at;
        }
    }
    if (!held) time_ = after;
}

}  // namespace qv
