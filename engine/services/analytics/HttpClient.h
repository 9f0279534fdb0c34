// A small blocking HTTP(S) POST on libcurl for worker threads, abortable at any moment.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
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

  private:
    void* easy_ = nullptr;
    void* multi_ = nullptr;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::milliseconds totalTimeout_;
};

// libcurl's process-wide set-up; call on the main thread before any worker starts.
void EnsureCurlReady();

}  // namespace knead
