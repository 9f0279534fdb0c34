// HTTP POST through libcurl's multi interface, polled in short steps so it can be aborted.
// libcurl is reached through CurlLibrary.h: opened when the first client is made.
#include "engine/services/analytics/HttpClient.h"

#include "engine/services/analytics/CurlLibrary.h"

namespace knead {

namespace {

// Longest single wait in the transfer loop, so it sets how often Post looks at the abort flag and
// runs idle.
constexpr int kPollStepMs = 25;

// libcurl treats any return other than the full byte count as a write error; without a callback it
// would print the body to stdout.
size_t DiscardBody(char* /*data*/, size_t size, size_t count, void* /*user*/) {
    return size * count;
}

}  // namespace

// Only forces the library to be opened now; a failure shows up later as null handles in
// HttpClient.
void EnsureCurlReady() { (void)Curl(); }

HttpClient::HttpClient(std::chrono::milliseconds connectTimeout,
                       std::chrono::milliseconds totalTimeout)
    : connectTimeout_(connectTimeout), totalTimeout_(totalTimeout) {
    const CurlApi* curl = Curl();
    // Without the library both handles stay null, and Post turns that into an error result.
    if (!curl) return;
    easy_ = curl->easyInit();
    multi_ = curl->multiInit();
}

HttpClient::~HttpClient() {
    Cancel();
    // Handles exist only once libcurl was opened.
    if (easy_) Curl()->easyCleanup(static_cast<CURL*>(easy_));
    if (multi_) Curl()->multiCleanup(static_cast<CURLM*>(multi_));
}

// Waking a multi handle is allowed from another thread while Post is polling, unlike most libcurl
// calls.
void HttpClient::Wake() {
    if (multi_) Curl()->multiWakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::Cancel() {
    if (inFlight_) {
        const CurlApi* curl = Curl();
        curl->multiRemoveHandle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
        curl->slistFreeAll(static_cast<curl_slist*>(pending_));
        pending_ = nullptr;
        inFlight_ = false;
    }
    ended_ = false;
}

void HttpClient::Start(const std::string& url, const std::vector<std::string>& headers,
                       const std::string& body) {
    Cancel();
    CURL* easy = static_cast<CURL*>(easy_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    if (!easy || !multi) {
        HttpResult failed;
        failed.error = "libcurl could not be set up";
        End(std::move(failed));
        return;
    }
    const CurlApi* curl = Curl();

    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl->slistAppend(list, h.c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    list = curl->slistAppend(list, "Expect:");
    pending_ = list;
    // libcurl reads the body while the request runs: it is kept here until the end.
    pendingBody_ = body;
    errorText_.assign(CURL_ERROR_SIZE, '\0');

    curl->easyReset(easy);
    curl->easySetopt(easy, CURLOPT_URL, url.c_str());
    bool plain = url.rfind("http://", 0) == 0;
    curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
    // Plain http only ever goes to this machine: never through a proxy.
    if (plain) curl->easySetopt(easy, CURLOPT_NOPROXY, "*");
    curl->easySetopt(easy, CURLOPT_POST, 1L);
    curl->easySetopt(easy, CURLOPT_POSTFIELDS, pendingBody_.data());
    curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(pendingBody_.size()));
    curl->easySetopt(easy, CURLOPT_HTTPHEADER, list);
    curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout_.count()));
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl->easySetopt(easy, CURLOPT_ERRORBUFFER, errorText_.data());
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->multiAddHandle(multi, easy);
    inFlight_ = true;
}

bool HttpClient::Poll(HttpResult& result) {
    if (TakeEnded(result)) return true;
    if (!inFlight_) return false;
    const CurlApi* curl = Curl();
    CURL* easy = static_cast<CURL*>(easy_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    CURLcode code = CURLE_OK;
    bool done = false;
    int running = 0;
    if (curl->multiPerform(multi, &running) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        done = true;
    }
    int queued = 0;
    while (CURLMsg* msg = curl->multiInfoRead(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
            code = msg->data.result;
            done = true;
        }
    }
    if (!done) return false;
    std::string errorText = errorText_.data();
    Cancel();
    result = HttpResult();
    if (code != CURLE_OK) {
        result.error = !errorText.empty() ? errorText : curl->easyStrerror(code);
        return true;
    }
    curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    return true;
}

HttpResult HttpClient::Post(const std::string& url, const std::vector<std::string>& headers,
                            const std::string& body, const std::atomic<bool>& abort,
                            const std::function<void()>& idle) {
    Start(url, headers, body);
    HttpResult result;
    for (;;) {
        if (abort.load(std::memory_order_relaxed)) {
            Cancel();
            result.aborted = true;
            result.error = "aborted";
            return result;
        }
        if (Poll(result)) return result;
        if (idle) idle();
        Curl()->multiPoll(static_cast<CURLM*>(multi_), nullptr, 0, kPollStepMs, nullptr);
    }
}

}  // namespace knead
