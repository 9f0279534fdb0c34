// The shared game-analytics client.
#include "engine/services/analytics/GameAnalyticsClient.h"

#include "engine/services/analytics/DefaultGameAnalytics.h"
#include "engine/services/analytics/SharedClientSlot.h"

namespace knead {

using GameSlot = SharedClientSlot<GameAnalyticsClient, DefaultGameAnalytics>;

// Reads through the same GameSlot that SetInstance writes to, so a replaced client is what later
// callers get; the result shares ownership with them.
std::shared_ptr<GameAnalyticsClient> GameAnalyticsClient::Instance() { return GameSlot::Get(); }

std::shared_ptr<GameAnalyticsClient> GameAnalyticsClient::SetInstance(
    std::shared_ptr<GameAnalyticsClient> client) {
    // The by-value parameter is moved on, as nothing here needs it afterwards.
    return GameSlot::Set(std::move(client));
}

}  // namespace knead
