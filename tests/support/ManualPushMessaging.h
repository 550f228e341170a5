#pragma once
// A push-messaging service driven by the test: it hands out a token or a push
// when the test says so, from whatever thread the test calls it on, and
// records what the app asked of it.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/PushMessaging.h"

namespace qv::test {

class ManualPushMessaging final : public PushMessaging {
  public:
    void checkDependencies(CheckDone done) override {
        ++checks;
        done(checkError);
    }
    void addHandlers(TokenHandler onToken, MessageHandler onMessage) override {
        std::string known;
        {
            std::lock_guard lock(mutex_);
            pairs_.push_back({onToken, std::move(onMessage)});
            known = token_;
        }
        if (!known.empty()) onToken(known);
    }
    void setAutoInitEnabled(bool on) override { autoInit = on; }
    void restart() override { ++restarts; }
    void setForeground(bool f) override { foreground = f; }
    void notificationsCleared() override { ++cleared; }

    // --- the service's side
    void deliverToken(const std::string& token) {
        std::vector<Pair> pairs;
        {
            std::lock_guard lock(mutex_);
            token_ = token;
            pairs = pairs_;
        }
        for (auto& p : pairs) p.first(token);
    }
    void deliverPush(const PushMessage& m) {
        std::vector<Pair> pairs;
        {
            std::lock_guard lock(mutex_);
            pairs = pairs_;
        }
        for (auto& p : pairs) p.second(m);
    }
    std::size_t handlerPairs() const {
        std::lock_guard lock(mutex_);
        return pairs_.size();
    }

    std::string checkError;  // what the dependency check answers (empty: fine)
    int checks = 0;
    bool autoInit = false;
    int restarts = 0;
    bool foreground = true;
    int cleared = 0;

  private:
    using Pair = std::pair<TokenHandler, MessageHandler>;
    mutable std::mutex mutex_;
    std::vector<Pair> pairs_;
    std::string token_;
};

}  // namespace qv::test
