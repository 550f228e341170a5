#pragma once
// A component that writes every lifecycle call it gets into a shared journal,
// as "Name.call", so tests can assert the exact order.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/View.h"

namespace qv::test {

using Journal = std::vector<std::string>;

struct Recorder : Component {
    std::shared_ptr<Journal> journal;
    std::string tag;
    explicit Recorder(std::shared_ptr<Journal> j, std::string t = {})
        : journal(std::move(j)), tag(std::move(t)) {}

    std::string who() const { return tag.empty() ? view().name : tag; }
    void note(const char* what) { journal->push_back(who() + "." + what); }

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update(float) override { note("update"); }
    void fixedUpdate(float) override { note("fixedUpdate"); }
    void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }
    void onApplicationQuit() override { note("quit"); }
    void onDestroy() override { note("onDestroy"); }
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Recorder>(journal, tag.empty() ? std::string() : tag + "'");
    }

    // Only the entries with this suffix (".onEnable"), in order.
    static Journal only(const Journal& j, const std::string& suffix) {
        Journal out;
        for (auto& e : j)
            if (e.size() >= suffix.size() &&
                e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(e);
        return out;
    }
};

}  // namespace qv::test
