#pragma once
// A scripted HttpClient: records every request and answers when the test says
// (respond) or through a responder function; answers reach their callers from poll().
#include <deque>
#include <functional>
#include <vector>

#include "platform/net/HttpClient.h"

namespace qv {

class FakeHttpClient final : public HttpClient {
  public:
    void send(HttpRequest request, Done done) override {
        requests.push_back(request);
        waiting_.push_back({std::move(request), std::move(done), {}, false});
    }
    // Answers the oldest unanswered request; the caller hears it at the next poll().
    void respond(HttpResponse response) {
        for (auto& w : waiting_)
            if (!w.answered) {
                w.response = std::move(response);
                w.answered = true;
                return;
            }
    }
    void poll() override {
        if (responder)
            for (auto& w : waiting_)
                if (!w.answered) {
                    w.response = responder(w.request);
                    w.answered = true;
                }
        while (!waiting_.empty() && waiting_.front().answered) {
            auto w = std::move(waiting_.front());
            waiting_.pop_front();
            if (w.done) w.done(std::move(w.response));
        }
    }
    std::size_t pending() const override { return waiting_.size(); }

    std::vector<HttpRequest> requests;  // every request sent, in order
    std::function<HttpResponse(const HttpRequest&)> responder;

  private:
    struct Waiting {
        HttpRequest request;
        Done done;
        HttpResponse response;
        bool answered;
    };
    std::deque<Waiting> waiting_;
};

}  // namespace qv
