// Picks where a client's events go from its server address, and the pause/quit hooks.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/services/analytics/AnalyticsSink.h"

namespace knead {

// An empty address gives the local JSON-lines log (analytics.jsonl in the data folder); a
// valid one the network sender with its disk queue "analytics-<client>.queue". A refused
// address (plain http off this machine, another scheme, garbage) is warned about, without the
// parts of it that may carry secrets, and the local log is used instead.
std::shared_ptr<AnalyticsSink> OpenAnalyticsSink(const std::string& client,
                                                 const std::string& server,
                                                 const std::string& apiKey,
                                                 const AnalyticsTuning& tuning,
                                                 bool* overNetwork = nullptr);

// App paused: both shared clients write and send what they hold, without waiting.
void FlushAnalytics();
// App quitting: both shared clients finish within `budget` together; unsent events stay queued
// on disk for the next run.
void ShutdownAnalytics(std::chrono::milliseconds budget);

// For a run without threads (the browser build), before the clients are initialised: every
// sink opened afterwards works on the main loop (AnalyticsTuning::mainLoop), and the loop
// calls PumpAnalytics() once a frame.
void SetAnalyticsOnMainLoop(bool mainLoop);
void PumpAnalytics();

}  // namespace knead
