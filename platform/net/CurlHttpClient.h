#pragma once
// HttpClient on a libcurl multi handle, driven by poll() from the main loop.
#include <map>
#include <memory>

#include "platform/net/HttpClient.h"

namespace qv {

class CurlHttpClient final : public HttpClient {
  public:
    CurlHttpClient();
    ~CurlHttpClient() override;  // abandons unfinished transfers without calling back
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void send(HttpRequest request, Done done) override;
    void poll() override;
    std::size_t pending() const override;

  private:
    struct Transfer;
    void* multi_ = nullptr;                                 // CURLM*
    std::map<void*, std::unique_ptr<Transfer>> transfers_;  // by CURL* easy handle
    std::vector<std::unique_ptr<Transfer>> refused_;        // failed before starting
};

}  // namespace qv
