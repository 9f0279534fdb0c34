// The shipped product-analytics client: local JSON-lines log, or network delivery.
#pragma once

#include <memory>
#include <string>

#include "engine/services/analytics/AnalyticsSink.h"
#include "engine/services/analytics/ProductAnalyticsClient.h"

namespace knead {

class DefaultProductAnalytics : public ProductAnalyticsClient {
  public:
    explicit DefaultProductAnalytics(AnalyticsTuning tuning = {});
    ~DefaultProductAnalytics() override;

    void SetServerUrl(const std::string& url) override { serverUrl_ = url; }
    void SetLogging(bool enabled) override { logging_ = enabled; }
    void TrackSessions(bool enabled) override { trackSessions_ = enabled; }
    // The key only travels in requests; it is never logged or written to disk.
    void Initialize(const std::string& apiKey) override;
    bool IsInitialized() const override { return sink_ != nullptr; }

    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const AnalyticsProperties& properties) override;

    void Flush() override;
    void Pump() override;
    void BeginShutdown() override;
    bool Shutdown(std::chrono::steady_clock::time_point deadline) override;

    // Meaningful only after Initialize(); before that it is false whatever address has been set.
    bool SendsOverNetwork() const { return overNetwork_; }

  private:
    void Post(const std::string& eventName, const AnalyticsProperties* properties);

    AnalyticsTuning tuning_;
    std::string serverUrl_;
    bool logging_ = false;
    bool trackSessions_ = false;
    bool overNetwork_ = false;
    // Fixed by Initialize() and copied into each event; -1 means that sessions are not tracked.
    std::int64_t sessionId_ = -1;
    std::shared_ptr<AnalyticsSink> sink_;
};

}  // namespace knead
