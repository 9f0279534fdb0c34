// The shipped game-analytics client: local JSON-lines log, or network delivery.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/services/analytics/AnalyticsSink.h"
#include "engine/services/analytics/GameAnalyticsClient.h"

namespace knead {

class DefaultGameAnalytics : public GameAnalyticsClient {
  public:
    explicit DefaultGameAnalytics(AnalyticsTuning tuning = {});
    ~DefaultGameAnalytics() override;

    // Server address and key given here win over the settings (tests, tools).
    void Configure(const std::string& server, const std::string& key);
    void SetLogging(bool enabled) { logging_ = enabled; }

    void Initialize() override;
    bool IsInitialized() const override { return sink_ != nullptr; }
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;

    void Flush() override;
    void Pump() override;
    void BeginShutdown() override;
    bool Shutdown(std::chrono::steady_clock::time_point deadline) override;

    bool SendsOverNetwork() const { return overNetwork_; }

  private:
    AnalyticsTuning tuning_;
    std::optional<std::string> server_;
    std::optional<std::string> key_;
    bool logging_ = false;
    bool overNetwork_ = false;
    std::shared_ptr<AnalyticsSink> sink_;
};

}  // namespace knead
