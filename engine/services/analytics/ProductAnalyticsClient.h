// The product-analytics client the game talks to, and the process-wide shared instance.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/services/analytics/AnalyticsEvent.h"

namespace knead {

class ProductAnalyticsClient {
  public:
    virtual ~ProductAnalyticsClient() = default;

    // The shared client; a DefaultProductAnalytics until replaced.
    static std::shared_ptr<ProductAnalyticsClient> Instance();
    // Replaces the shared client (tests plug recorders in); null restores a fresh default.
    // Returns the previous one.
    static std::shared_ptr<ProductAnalyticsClient> SetInstance(
        std::shared_ptr<ProductAnalyticsClient> client);

    // Configuration, before Initialize. An empty server address keeps events in the local
    // JSON-lines log; an https one (or http to this machine) sends them over the network.
    virtual void SetServerUrl(const std::string& url) = 0;
    // Echoes every event to the console log (never the API key).
    virtual void SetLogging(bool enabled) = 0;
    // Tags every event with this run's session.
    virtual void TrackSessions(bool enabled) = 0;
    virtual void Initialize(const std::string& apiKey) = 0;
    virtual bool IsInitialized() const = 0;

    // Fire and forget; dropped before Initialize. Cheap: nothing here waits on disk or network.
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const AnalyticsProperties& properties) = 0;

    // App paused: write and send now, without waiting.
    virtual void Flush() {}
    // Main loop, once a frame: the delivery's work where it has no worker thread.
    virtual void Pump() {}
    // App quitting: ask the worker to finish, then wait for it until `deadline` at most.
    virtual void BeginShutdown() {}
    virtual bool Shutdown(std::chrono::steady_clock::time_point deadline) {
        (void)deadline;
        return true;
    }
};

}  // namespace knead
