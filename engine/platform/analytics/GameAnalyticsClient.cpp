// The shared game-analytics client.
#include "engine/platform/analytics/GameAnalyticsClient.h"

#include "engine/platform/analytics/DefaultGameAnalytics.h"
#include "engine/platform/analytics/SharedClientSlot.h"

namespace knead {

using GameSlot = SharedClientSlot<GameAnalyticsClient, DefaultGameAnalytics>;

// Reading and replacing the shared client both go through one slot type, which pairs the client
// interface with its default implementation, so the two calls work on the same slot.
std::shared_ptr<GameAnalyticsClient> GameAnalyticsClient::Instance() { return GameSlot::Get(); }

std::shared_ptr<GameAnalyticsClient> GameAnalyticsClient::SetInstance(
    std::shared_ptr<GameAnalyticsClient> client) {
    return GameSlot::Set(std::move(client));
}

}  // namespace knead
