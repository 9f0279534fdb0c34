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
    // Handles exist only once libcurl was opened.
    if (easy_) Curl()->easyCleanup(static_cast<CURL*>(easy_));
    // The easy handle goes first; Post has already detached it from the multi handle.
    if (multi_) Curl()->multiCleanup(static_cast<CURLM*>(multi_));
}

// Waking a multi handle is allowed from another thread while Post is polling, unlike most libcurl
// calls.
void HttpClient::Wake() {
    if (multi_) Curl()->multiWakeup(static_cast<CURLM*>(multi_));
}

// Drives one transfer in a loop of perform, read messages, idle and poll. An HTTP answer of any
// status gives an empty error; abort and transport failure leave status at 0.
HttpResult HttpClient::Post(const std::string& url, const std::vector<std::string>& headers,
                            const std::string& body, const std::atomic<bool>& abort,
                            const std::function<void()>& idle) {
    HttpResult result;
    CURL* easy = static_cast<CURL*>(easy_);
    CURLM* multi = static_cast<CURLM*>(multi_);
    if (!easy || !multi) {
        result.error = "libcurl could not be set up";
        return result;
    }
    const CurlApi* curl = Curl();

    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl->slistAppend(list, h.c_str());
    // No "Expect: 100-continue" round trip for larger bodies.
    list = curl->slistAppend(list, "Expect:");

    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Clears the options of the previous request but keeps open connections for reuse, so every
    // option must be set again below.
    curl->easyReset(easy);
    curl->easySetopt(easy, CURLOPT_URL, url.c_str());
    bool plain = url.rfind("http://", 0) == 0;
    curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
    // Plain http only ever goes to this machine: never through a proxy.
    if (plain) curl->easySetopt(easy, CURLOPT_NOPROXY, "*");
    curl->easySetopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so body must stay alive until the transfer ends.
    curl->easySetopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl->easySetopt(easy, CURLOPT_HTTPHEADER, list);
    // A redirect is not followed; its 3xx status goes back to the caller.
    curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a multi-threaded
    // process.
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout_.count()));
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl->easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

    curl->multiAddHandle(multi, easy);
    CURLcode code = CURLE_OK;
    bool done = false;
    while (!done) {
        if (abort.load(std::memory_order_relaxed)) {
            result.aborted = true;
            break;
        }
        int running = 0;
        if (curl->multiPerform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // The result is copied out at once because the message does not outlive the removal of the
        // handle.
        while (CURLMsg* msg = curl->multiInfoRead(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                code = msg->data.result;
                done = true;
            }
        }
        if (done) break;
        // Runs between steps on this thread, so a slow idle also holds up the transfer.
        if (idle) idle();
        curl->multiPoll(multi, nullptr, 0, kPollStepMs, nullptr);
    }
    // Detach before freeing the list, which the handle refers to during the transfer.
    curl->multiRemoveHandle(multi, easy);
    curl->slistFreeAll(list);

    if (result.aborted) {
        result.error = "aborted";
        return result;
    }
    if (code != CURLE_OK) {
        // The buffer stays empty when libcurl has no details; then the generic text for the code
        // is used.
        result.error = errorBuffer[0] ? errorBuffer : curl->easyStrerror(code);
        return result;
    }
    curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

}  // namespace knead
