// The game-analytics client (progression events), and the process-wide shared instance.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/services/analytics/AnalyticsEvent.h"

namespace knead {

class GameAnalyticsClient {
  public:
    virtual ~GameAnalyticsClient() = default;

    // The shared client; a DefaultGameAnalytics until replaced.
    static std::shared_ptr<GameAnalyticsClient> Instance();
    // Replaces the shared client (tests plug recorders in); null restores a fresh default.
    // Returns the previous one.
    static std::shared_ptr<GameAnalyticsClient> SetInstance(
        std::shared_ptr<GameAnalyticsClient> client);

    // Reads its server address and key from the settings "game_analytics_server" and
    // "game_analytics_key"; without a server address events go to the local JSON-lines log.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // Fire and forget; dropped before Initialize.
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;

    virtual void Flush() {}
    // Main loop, once a frame: the delivery's work where it has no worker thread.
    virtual void Pump() {}
    virtual void BeginShutdown() {}
    virtual bool Shutdown(std::chrono::steady_clock::time_point deadline) {
        (void)deadline;
        return true;
    }
};

}  // namespace knead
