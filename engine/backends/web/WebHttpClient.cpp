// HTTP POST for the web build, in place of the libcurl one: Emscripten's fetch, run
// synchronously on the analytics worker thread (a browser worker may block on a request).
// The browser verifies certificates; a request cannot be cut short, so the total timeout
// bounds how long `abort` may wait.
#include "engine/services/analytics/HttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace knead {

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout)
    : connectTimeout_(connectTimeout), totalTimeout_(totalTimeout) {}

HttpClient::~HttpClient() = default;

void HttpClient::Wake() {}

void EnsureCurlReady() {}

HttpResult HttpClient::Post(const std::string& url, const std::vector<std::string>& headers,
                            const std::string& body, const std::atomic<bool>& abort,
                            const std::function<void()>& idle) {
    HttpResult result;
    if (abort.load(std::memory_order_relaxed)) {
        result.aborted = true;
        result.error = "aborted";
        return result;
    }
    // "Name: value" lines become the name, value pairs the fetch API takes.
    std::vector<std::string> parts;
    for (const std::string& h : headers) {
        size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        size_t start = h.find_first_not_of(' ', colon + 1);
        parts.push_back(h.substr(0, colon));
        parts.push_back(start == std::string::npos ? std::string() : h.substr(start));
    }
    std::vector<const char*> pairs;
    for (const std::string& p : parts) pairs.push_back(p.c_str());
    pairs.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    attr.requestHeaders = pairs.data();
    attr.requestData = body.data();
    attr.requestDataSize = body.size();
    attr.timeoutMSecs = static_cast<unsigned long>(totalTimeout_.count());
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        result.error = "the browser refused the request";
        return result;
    }
    result.status = fetch->status;
    // The browser gives no reason for a failed request (status 0) to the page.
    if (result.status == 0) result.error = "no response (network error, blocked or timed out)";
    emscripten_fetch_close(fetch);
    if (idle) idle();
    return result;
}

}  // namespace knead
