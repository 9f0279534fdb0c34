// A product-analytics client that only records the calls made to it, for tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/services/analytics/ProductAnalyticsClient.h"

namespace knead {

// Test double that accepts the client calls through the overridden interface and offers what it
// stored through the const getters below them. Events() gives full detail, EventNames() a short
// form for comparing sequences, and Calls() the order across settings, initialization and events.
// One mutex guards all the state.
class ProductAnalyticsRecorder : public ProductAnalyticsClient {
  public:
    struct Event {
        std::string name;
        AnalyticsProperties properties;
        // True when the overload with properties was used, even if the set it passed was empty.
        bool hasProperties = false;
    };

    void SetServerUrl(const std::string& url) override;
    void SetLogging(bool enabled) override;
    void TrackSessions(bool enabled) override;
    void Initialize(const std::string& apiKey) override;
    bool IsInitialized() const override;
    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const AnalyticsProperties& properties) override;
    void Flush() override;

    std::vector<Event> Events() const;
    std::vector<std::string> EventNames() const;
    // Every call in order, e.g. "SetServerUrl", "Initialize", "LogEvent session_first".
    std::vector<std::string> Calls() const;
    std::string ServerUrl() const;
    std::string ApiKey() const;
    bool Logging() const;
    bool SessionTracking() const;
    int Flushes() const;
    void Clear();

  private:
    // Mutable because the const getters must lock it too.
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<std::string> calls_;
    std::string serverUrl_;
    std::string apiKey_;
    bool logging_ = false;
    bool tracking_ = false;
    bool initialized_ = false;
    int flushes_ = 0;
};

}  // namespace knead
