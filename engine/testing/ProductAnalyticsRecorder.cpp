// The recording product-analytics client.
#include "engine/testing/ProductAnalyticsRecorder.h"

namespace knead {

// Keeps what a product-analytics client is told, so a test can check both the values and their
// order. Setters overwrite the stored setting and append their name to calls_, while events go to
// events_ in full and to calls_ by name. Each method locks the same mutex, so the two lists agree
// on the order of events even with several threads. Getters return copies made under that lock.
void ProductAnalyticsRecorder::SetServerUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    serverUrl_ = url;
    calls_.push_back("SetServerUrl");
}

void ProductAnalyticsRecorder::SetLogging(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    logging_ = enabled;
    calls_.push_back("SetLogging");
}

void ProductAnalyticsRecorder::TrackSessions(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex_);
    tracking_ = enabled;
    calls_.push_back("TrackSessions");
}

// The key is kept for ApiKey(), while the call log gets just the method name. A second call
// replaces the key and adds another entry.
void ProductAnalyticsRecorder::Initialize(const std::string& apiKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    apiKey_ = apiKey;
    initialized_ = true;
    calls_.push_back("Initialize");
}

bool ProductAnalyticsRecorder::IsInitialized() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialized_;
}

void ProductAnalyticsRecorder::LogEvent(const std::string& eventName) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The false flag lets a test tell this overload from a call that passed an empty property set.
    events_.push_back({eventName, {}, false});
    calls_.push_back("LogEvent " + eventName);
}

void ProductAnalyticsRecorder::LogEvent(const std::string& eventName,
                                        const AnalyticsProperties& properties) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back({eventName, properties, true});
    calls_.push_back("LogEvent " + eventName);
}

// Counted apart from calls_, so a flush does not show in Calls().
void ProductAnalyticsRecorder::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++flushes_;
}

std::vector<ProductAnalyticsRecorder::Event> ProductAnalyticsRecorder::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::string> ProductAnalyticsRecorder::EventNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const Event& e : events_) names.push_back(e.name);
    return names;
}

std::vector<std::string> ProductAnalyticsRecorder::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::string ProductAnalyticsRecorder::ServerUrl() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return serverUrl_;
}

std::string ProductAnalyticsRecorder::ApiKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return apiKey_;
}

bool ProductAnalyticsRecorder::Logging() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logging_;
}

bool ProductAnalyticsRecorder::SessionTracking() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tracking_;
}

int ProductAnalyticsRecorder::Flushes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
}

// Settings, API key and the initialized state survive; just the events, the call log and the flush
// count start afresh.
void ProductAnalyticsRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    calls_.clear();
    flushes_ = 0;
}

}  // namespace knead
