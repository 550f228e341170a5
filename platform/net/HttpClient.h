#pragma once
// HTTP exchanges that never block the screen: send() starts one, and the main
// loop's poll() delivers each completion on the main thread.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::string body;
    std::string contentType;  // empty: no Content-Type header
    std::vector<std::pair<std::string, std::string>> headers;
    long timeoutMs = 30000;
};

struct HttpResponse {
    bool completed = false;  // false: no HTTP answer at all (refused, time-out, bad URL)
    long status = 0;         // HTTP status when completed
    std::string body;
    std::string error;  // transport error text when not completed
};

class HttpClient {
  public:
    using Done = std::function<void(HttpResponse)>;
    virtual ~HttpClient() = default;
    // Main thread. done runs from a later poll(), never from inside send().
    virtual void send(HttpRequest request, Done done) = 0;
    // Called by the main loop every frame: moves transfers on, runs completions.
    virtual void poll() = 0;
    virtual std::size_t pending() const = 0;
};

}  // namespace qv
