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

void Animator::rewind() {
    time_ = 0;
}

void Animator::advance(float dt) {
    float rate = speed * getFloat("Animation Speed");
    if (rate == 0 || dt <= 0) return;
    float before = time_;
    float after = std::clamp(before + dt * rate, 0.f, length_);
    if (after == before) return;  // resting at an end: its event already fired
    time_ = after;
    // Events passed or arrived at, in the order of play. An event may change speed
    // or parameters; the other crossed events still fire, as a player would.
    std::vector<const Event*> due;
    for (const auto& e : events_) {
        bool crossed =
            rate > 0 ? (e.at > before && e.at <= after) || (before == 0 && e.at == 0)
                     : (e.at < before && e.at >= after) || (before == length_ && e.at == length_);
        if (crossed) due.push_back(&e);
    }
    std::stable_sort(due.begin(), due.end(), [rate](const Event* a, const Event* b) {
        return rate > 0 ? a->at < b->at : a->at > b->at;
    });
    std::vector<std::function<void()>> calls;
    for (auto* e : due) calls.push_back(e->fn);
    for (auto& fn : calls) fn();
}

}  // namespace qv
