// Delivers a client's events to its server in JSON batches, through a disk queue, on a worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/analytics/EventQueue.h"
#include "engine/services/analytics/AnalyticsSink.h"
#include "engine/services/analytics/HttpClient.h"
#include "engine/services/analytics/ServerAddress.h"

namespace knead {

// The main thread only appends to an in-memory hand-off under a short lock. The worker moves
// events into the disk queue (so a crash or a quit loses nothing up to the bound), sends the
// oldest in batches and removes a batch from the queue only once the server has acknowledged
// it with a 2xx answer. Failures back off exponentially up to a cap.
// With `tuning.mainLoop` there is no worker: Pump() does the same work a step at a time, the
// requests started and polled without waiting.
class NetworkSink : public AnalyticsSink {
  public:
    struct Config {
        std::string client;  // "product" or "game"
        ServerAddress server;
        std::string apiKey;  // sent as "Authorization: Bearer <key>"; never logged
        std::string queuePath;
        std::string appVersion;
        AnalyticsTuning tuning;
    };

    explicit NetworkSink(Config config);
    ~NetworkSink() override;

    void Post(AnalyticsEvent&& event) override;
    void Flush() override;
    void BeginShutdown() override;
    bool Shutdown(Clock::time_point deadline) override;
    void Pump() override;

    // Batches the server has acknowledged in this sink's life (tests, diagnostics).
    std::size_t AcknowledgedBatches() const { return acknowledged_.load(); }

  private:
    enum class SendOutcome { Ready, Delivered, Rejected, Failed, Aborted, Nothing };
    struct Request {
        std::size_t records = 0;  // how many of the oldest queued records it carries
        std::string body;
        std::vector<std::string> headers;
    };

    void Run();
    void MoveIncomingToQueue(std::vector<AnalyticsEvent>& events);
    void DrainWhileSending();
    bool HandOffFits() const;
    SendOutcome SendOneBatch();
    // Ready with `request` filled, or Rejected (an unreadable record dropped) or Nothing.
    SendOutcome PrepareBatch(Request& request);
    SendOutcome TakeAnswer(std::size_t records, const HttpResult& answer);
    std::chrono::milliseconds NextBackoff();

    Config config_;
    std::string logName_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<AnalyticsEvent> incoming_;
    bool flushRequested_ = false;
    bool stopping_ = false;
    bool workerWaiting_ = false;
    bool workerDone_ = false;
    bool warnedHandoffFull_ = false;
    std::size_t handoffDropped_ = 0;

    std::atomic<bool> abort_{false};
    std::atomic<std::size_t> acknowledged_{0};

    // Worker-owned until the worker has ended; then the main thread's.
    EventQueue queue_;
    HttpClient http_;
    std::size_t batchLimit_;
    int failures_ = 0;
    std::mt19937 jitter_{std::random_device{}()};
    bool stopped_ = false;  // main thread: worker joined

    // Main-loop delivery (no worker): the state Run() keeps in its locals.
    bool mainLoop_ = false;
    std::size_t sending_ = 0;  // records carried by the request in flight; 0: none
    bool waiting_ = false;
    bool flushPending_ = false;
    Clock::time_point waitingSince_;
    Clock::time_point nextAttempt_;
    std::vector<AnalyticsEvent> pumped_;

    std::thread worker_;
};

}  // namespace knead
