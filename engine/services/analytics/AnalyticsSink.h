// Where a client's events go: the local JSON-lines log or the network sender.
#pragma once

#include <chrono>
#include <cstddef>

#include "engine/services/analytics/AnalyticsEvent.h"

namespace knead {

// Knobs of delivery; the defaults are the shipped values, tests shorten the times.
struct AnalyticsTuning {
    std::size_t maxQueueEvents = 10000;  // the disk queue's bound
    std::size_t maxBatchEvents = 100;
    std::chrono::milliseconds batchDelay{2000};  // how long a lone event waits for company
    std::chrono::milliseconds backoffBase{1000};
    std::chrono::milliseconds backoffCap{300000};
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds requestTimeout{20000};
    std::chrono::milliseconds quitBudget{1500};  // how long quit waits for the worker
    std::string dataDir;                         // empty: DataDir()
    // No worker threads: the sink does its writing and sending when the main loop calls
    // Pump(), a little each frame and never waiting (the browser build, whose page has no
    // threads). Quit then only writes to disk; unsent events wait there for the next run.
    bool mainLoop = false;
};

class AnalyticsSink {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~AnalyticsSink() = default;
    // Main thread; must not block on I/O.
    virtual void Post(AnalyticsEvent&& event) = 0;
    // Asks the worker to write and send what it has now (pause); does not wait.
    virtual void Flush() = 0;
    // Asks the worker to finish up (quit) without waiting.
    virtual void BeginShutdown() = 0;
    // Finishes up, waiting at most until `deadline`; true when nothing handed over is left
    // undelivered (for the network sink: unsent events stay in the disk queue).
    virtual bool Shutdown(Clock::time_point deadline) = 0;
    // Main loop, once a frame: the work a worker would do, for sinks without one. Never
    // blocks on I/O.
    virtual void Pump() {}
};

}  // namespace knead
