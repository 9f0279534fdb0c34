// The shipped game-analytics client.
#include "engine/services/analytics/DefaultGameAnalytics.h"

#include "engine/app/Settings.h"
#include "engine/services/analytics/AnalyticsSinks.h"

namespace knead {

// Stamps progression events with time and logging state and passes them to a sink, which is chosen
// once by Initialize(). Configure() has to come before that, because the address and key are read
// only there. Until a sink exists, events are discarded and the flush and shutdown calls do
// nothing. The destructor gives the sink a last chance to finish, within the quit budget.
DefaultGameAnalytics::DefaultGameAnalytics(AnalyticsTuning tuning) : tuning_(std::move(tuning)) {}

DefaultGameAnalytics::~DefaultGameAnalytics() {
    if (sink_) sink_->Shutdown(std::chrono::steady_clock::now() + tuning_.quitBudget);
}

void DefaultGameAnalytics::Configure(const std::string& server, const std::string& key) {
    server_ = server;
    key_ = key;
}

void DefaultGameAnalytics::Initialize() {
    if (sink_) return;
    // A value passed to Configure() counts even when it is empty, so an empty address selects the
    // local log whatever the setting says.
    std::string server = server_ ? *server_ : Setting("game_analytics_server");
    std::string key = key_ ? *key_ : Setting("game_analytics_key");
    sink_ = OpenAnalyticsSink("game", server, key, tuning_, &overNetwork_);
}

void DefaultGameAnalytics::AddProgressionEvent(ProgressionStatus status,
                                               const std::string& progression) {
    if (!sink_) return;
    AnalyticsEvent e;
    e.client = AnalyticsEvent::Client::Game;
    e.name = "progression";
    e.status = status;
    e.progression = progression;
    e.timeMs = WallClockMs();
    e.echo = logging_;
    sink_->Post(std::move(e));
}

void DefaultGameAnalytics::Flush() {
    if (sink_) sink_->Flush();
}

void DefaultGameAnalytics::Pump() {
    if (sink_) sink_->Pump();
}

void DefaultGameAnalytics::BeginShutdown() {
    if (sink_) sink_->BeginShutdown();
}

bool DefaultGameAnalytics::Shutdown(std::chrono::steady_clock::time_point deadline) {
    return sink_ ? sink_->Shutdown(deadline) : true;
}

}  // namespace knead
