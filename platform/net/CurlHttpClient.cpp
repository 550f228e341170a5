/*
 * Runs HTTP requests side by side on one libcurl multi handle, with no thread of its own. send()
 * builds a transfer and registers it; the network work and the `done` calls happen in poll(),
 * which must be called repeatedly until pending() falls to zero. A request that could not start
 * waits in its own list and is reported by the next poll(). There is no lock, so calls must not
 * overlap between threads.
 */
#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace qv {

// libcurl keeps pointers into this object: the request body, the error text, the receive buffer
// and the header list. It must therefore stay at one address until its handle has left the multi
// handle.
struct CurlHttpClient::Transfer {
    HttpRequest request;
    Done done;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string received;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string startError;

    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

// A body may arrive in several calls, each appended; returning less than was offered would make
// libcurl fail the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    out->append(data, size * count);
    return size * count;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    // libcurl's own process-wide set-up; it must run once before any handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("curl_multi_init failed");
}

CurlHttpClient::~CurlHttpClient() {
    auto* multi = static_cast<CURLM*>(multi_);
    // Handles leave the multi handle before clear() frees them, and the multi handle itself goes
    // last. Requests still pending end without a `done` call.
    for (auto& [easy, transfer] : transfers_) curl_multi_remove_handle(multi, transfer->easy);
    transfers_.clear();
    curl_multi_cleanup(multi);
}

void CurlHttpClient::send(HttpRequest request, Done done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    t->easy = curl_easy_init();
    if (!t->easy) {
        t->startError = "curl_easy_init failed";
        refused_.push_back(std::move(t));
        return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    // Plain HTTP(S) only: a server-supplied redirect or odd scheme goes nowhere.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->request.timeoutMs);
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t->received);
    if (t->request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // libcurl does not copy the body, and the explicit size below lets it hold zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->request.body.size()));
    } else if (t->request.method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->request.method.c_str());
        if (!t->request.body.empty()) {
            // This option alone would make the request a POST; the custom method name set above
            // replaces that.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t->request.body.size()));
        }
    }
    if (!t->request.contentType.empty())
        t->headerList =
            curl_slist_append(t->headerList, ("Content-Type: " + t->request.contentType).c_str());
    for (const auto& [name, value] : t->request.headers)
        t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
    if (t->request.method == "POST")  // no "Expect: 100-continue" round trip
        t->headerList = curl_slist_append(t->headerList, "Expect:");
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        t->startError = "curl_multi_add_handle failed";
        refused_.push_back(std::move(t));
        return;
    }
    transfers_.emplace(e, std::move(t));
}

void CurlHttpClient::poll() {
    // Taken out first, so a `done` that calls send() adds to an empty list and not to the one
    // being walked.
    auto refused = std::move(refused_);
    refused_.clear();
    for (auto& t : refused) {
        HttpResponse r;
        r.error = t->startError;
        if (t->done) t->done(std::move(r));
    }
    if (transfers_.empty()) return;

    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    std::vector<std::unique_ptr<Transfer>> finished;
    std::vector<CURLcode> results;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(msg->easy_handle);
        if (it == transfers_.end()) continue;
        // The result is read before the removal, after which `msg` is no longer valid.
        results.push_back(msg->data.result);
        curl_multi_remove_handle(multi, msg->easy_handle);
        finished.push_back(std::move(it->second));
        transfers_.erase(it);
    }
    // Completions run after the bookkeeping, so one may start a new request.
    for (size_t i = 0; i < finished.size(); ++i) {
        auto& t = finished[i];
        HttpResponse r;
        if (results[i] == CURLE_OK) {
            // Completed means that a response arrived, whatever its status: a 404 gives completed
            // with status 404.
            r.completed = true;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.body = std::move(t->received);
        } else {
            r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(results[i]);
        }
        if (t->done) t->done(std::move(r));
    }
}

std::size_t CurlHttpClient::pending() const {
    // Refused requests count too, since their `done` has yet to run.
    return transfers_.size() + refused_.size();
}

}  // namespace qv
