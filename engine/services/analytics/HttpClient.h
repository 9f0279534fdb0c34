// A small HTTP(S) POST on libcurl: blocking for worker threads (abortable at any moment), or
// started and polled from a loop that must never wait.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace knead {

struct HttpResult {
    long status = 0;       // HTTP status; 0 when no response arrived
    bool aborted = false;  // stopped through the abort flag
    std::string error;     // transport error text (never holds request headers or body)
};

class HttpClient {
  public:
    // Certificates and host names are verified (libcurl's defaults, never switched off).
    HttpClient(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POSTs `body` to `url` (an address already checked by ServerAddress). `idle` runs every
    // few tens of milliseconds while the request is in flight, on this thread. Setting `abort`
    // ends the request within one such period.
    HttpResult Post(const std::string& url, const std::vector<std::string>& headers,
                    const std::string& body, const std::atomic<bool>& abort,
                    const std::function<void()>& idle = {});

    // Called from another thread: cuts the current wait short so `abort` is seen at once.
    void Wake();

    // The same request without waiting: Start() sends it off, Poll() (never blocking) returns
    // true once it has ended, with its result. One request at a time; starting another or
    // Cancel() drops the one in flight (its answer is never seen).
    void Start(const std::string& url, const std::vector<std::string>& headers,
               const std::string& body);
    bool Poll(HttpResult& result);
    void Cancel();
    bool InFlight() const { return inFlight_ || ended_; }

  private:
    // A request that ended at its start (nothing could be sent): Poll() hands the result out.
    void End(HttpResult result) {
        result_ = std::move(result);
        ended_ = true;
    }
    bool TakeEnded(HttpResult& result) {
        if (!ended_) return false;
        result = std::move(result_);
        ended_ = false;
        return true;
    }

    void* easy_ = nullptr;
    void* multi_ = nullptr;
    void* pending_ = nullptr;  // the platform's request in flight
    std::string pendingBody_;
    std::vector<char> errorText_;
    bool inFlight_ = false;
    bool ended_ = false;  // a result waits for Poll()
    HttpResult result_;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds totalTimeout_;
};

// libcurl's process-wide set-up; call on the main thread before any worker starts.
void EnsureCurlReady();

}  // namespace knead
