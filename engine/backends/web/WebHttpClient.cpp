// HTTP POST for the web build, in place of the libcurl one: Emscripten's fetch, started from
// the page's main loop and polled there (the page has no threads, so nothing may wait on the
// network). The browser verifies certificates. A request cannot be cut short: a cancelled one
// runs to its end unseen, and the total timeout bounds it.
#include "engine/services/analytics/HttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace knead {

namespace {

// Lives from the start of a fetch to its end, even when its client stopped waiting for it.
struct PendingFetch {
    bool abandoned = false;
    bool done = false;
    long status = 0;
};

void OnFetchEnd(emscripten_fetch_t* fetch) {
    auto* pending = static_cast<PendingFetch*>(fetch->userData);
    pending->done = true;
    pending->status = fetch->status;
    // Closing a fetch that is not marked done calls its error handler again.
    fetch->__attributes.onsuccess = nullptr;
    fetch->__attributes.onerror = nullptr;
    emscripten_fetch_close(fetch);
    if (pending->abandoned) delete pending;
}

}  // namespace

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout)
    : connectTimeout_(connectTimeout), totalTimeout_(totalTimeout) {}

HttpClient::~HttpClient() { Cancel(); }

void HttpClient::Wake() {}

void EnsureCurlReady() {}

void HttpClient::Cancel() {
    if (auto* pending = static_cast<PendingFetch*>(pending_)) {
        if (pending->done) delete pending;
        else pending->abandoned = true;
    }
    pending_ = nullptr;
    inFlight_ = false;
    ended_ = false;
}

void HttpClient::Start(const std::string& url, const std::vector<std::string>& headers,
                       const std::string& body) {
    Cancel();
    // "Name: value" lines become the name, value pairs the fetch API takes. The browser sends
    // its own User-Agent and refuses a page's (with an error in the console).
    std::vector<std::string> parts;
    for (const std::string& h : headers) {
        size_t colon = h.find(':');
        if (colon == std::string::npos || h.compare(0, colon, "User-Agent") == 0) continue;
        size_t start = h.find_first_not_of(' ', colon + 1);
        parts.push_back(h.substr(0, colon));
        parts.push_back(start == std::string::npos ? std::string() : h.substr(start));
    }
    std::vector<const char*> pairs;
    for (const std::string& p : parts) pairs.push_back(p.c_str());
    pairs.push_back(nullptr);

    auto* pending = new PendingFetch();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    // The headers and the body are copied when the request is sent, inside emscripten_fetch.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.requestHeaders = pairs.data();
    attr.requestData = body.data();
    attr.requestDataSize = body.size();
    attr.timeoutMSecs = static_cast<unsigned long>(totalTimeout_.count());
    attr.userData = pending;
    attr.onsuccess = OnFetchEnd;
    attr.onerror = OnFetchEnd;
    if (!emscripten_fetch(&attr, url.c_str())) {
        delete pending;
        HttpResult failed;
        failed.error = "the browser refused the request";
        End(std::move(failed));
        return;
    }
    // A request refused at once has already ended here.
    pending_ = pending;
    inFlight_ = true;
}

bool HttpClient::Poll(HttpResult& result) {
    if (TakeEnded(result)) return true;
    auto* pending = static_cast<PendingFetch*>(pending_);
    if (!pending || !pending->done) return false;
    result = HttpResult();
    result.status = pending->status;
    // The browser gives the page no reason for a failed request (status 0).
    if (result.status == 0) result.error = "no response (network error, blocked or timed out)";
    Cancel();
    return true;
}

HttpResult HttpClient::Post(const std::string& url, const std::vector<std::string>& headers,
                            const std::string& body, const std::atomic<bool>& abort,
                            const std::function<void()>& idle) {
    (void)url;
    (void)headers;
    (void)body;
    (void)abort;
    (void)idle;
    // Only a worker thread could wait for an answer, and the page has none: the analytics
    // sinks use Start() and Poll() from the main loop here.
    HttpResult result;
    result.error = "the page cannot wait for a request (no threads)";
    return result;
}

}  // namespace knead
