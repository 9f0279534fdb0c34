// The shipped product-analytics client.
#include "engine/services/analytics/DefaultProductAnalytics.h"

#include "engine/base/Log.h"
#include "engine/services/analytics/AnalyticsSinks.h"

namespace knead {

// Turns logged product events into stamped records and passes them to a sink opened by
// Initialize(). Both LogEvent() forms meet in Post(), which drops the event while there is no
// sink. Server address and session tracking have to be set before Initialize(), which reads them
// once, whereas the logging switch is read anew for each event. The destructor shuts the sink down
// within the quit budget.
DefaultProductAnalytics::DefaultProductAnalytics(AnalyticsTuning tuning)
    : tuning_(std::move(tuning)) {}

DefaultProductAnalytics::~DefaultProductAnalytics() {
    if (sink_) sink_->Shutdown(std::chrono::steady_clock::now() + tuning_.quitBudget);
}

void DefaultProductAnalytics::Initialize(const std::string& apiKey) {
    if (sink_) return;  // a second start-up reuses the running delivery
    // The session id is the start-up time in milliseconds, shared by all events of this client; -1
    // keeps the field out of the records.
    sessionId_ = trackSessions_ ? WallClockMs() : -1;
    sink_ = OpenAnalyticsSink("product", serverUrl_, apiKey, tuning_, &overNetwork_);
}

void DefaultProductAnalytics::Post(const std::string& eventName,
                                   const AnalyticsProperties* properties) {
    if (!sink_) return;
    AnalyticsEvent e;
    e.client = AnalyticsEvent::Client::Product;
    e.name = eventName;
    // A null pointer means the event was logged without properties, which is kept distinct from an
    // empty map.
    if (properties) {
        e.properties = *properties;
        e.hasProperties = true;
    }
    e.timeMs = WallClockMs();
    e.sessionId = sessionId_;
    e.echo = logging_;
    sink_->Post(std::move(e));
}

void DefaultProductAnalytics::LogEvent(const std::string& eventName) {
    Post(eventName, nullptr);
}

void DefaultProductAnalytics::LogEvent(const std::string& eventName,
                                       const AnalyticsProperties& properties) {
    Post(eventName, &properties);
}

void DefaultProductAnalytics::Flush() {
    if (sink_) sink_->Flush();
}

void DefaultProductAnalytics::Pump() {
    if (sink_) sink_->Pump();
}

void DefaultProductAnalytics::BeginShutdown() {
    if (sink_) sink_->BeginShutdown();
}

bool DefaultProductAnalytics::Shutdown(std::chrono::steady_clock::time_point deadline) {
    return sink_ ? sink_->Shutdown(deadline) : true;
}

}  // namespace knead
