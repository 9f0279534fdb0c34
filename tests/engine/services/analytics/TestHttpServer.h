// A tiny HTTP server on 127.0.0.1 for the analytics tests: records requests, answers as told.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace knead::test {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    int answeredStatus = 0;                    // 0: not answered (stalled)
    std::chrono::steady_clock::time_point at;  // when the request was read
};

// One connection at a time, one request per connection ("Connection: close"). Bounded: at
// most `maxRequests` requests, each read within a short timeout; Stop() ends any stall.
class TestHttpServer {
  public:
    // RejectMarked answers 400 to a batch whose body holds the text "poison", 200 otherwise.
    enum class Mode { Ok, Fail500, Stall, RejectMarked };

    explicit TestHttpServer(int maxRequests = 2000);
    ~TestHttpServer();

    // Listens on 127.0.0.1:port (0 picks a free port); false when the port cannot be bound.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/events") const;

    void SetMode(Mode mode) { mode_ = mode; }
    void SetStall(std::chrono::milliseconds stall) { stallMs_ = static_cast<int>(stall.count()); }

    std::vector<RecordedRequest> Requests() const;
    // The events of every acknowledged (200) batch, in arrival order.
    std::vector<nlohmann::json> AcceptedEvents() const;
    // Waits until at least `count` events were accepted; false on timeout.
    bool WaitForAcceptedEvents(std::size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    void Serve();
    void Handle(int fd);

    int maxRequests_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<Mode> mode_{Mode::Ok};
    std::atomic<int> stallMs_{2000};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

}  // namespace knead::test
