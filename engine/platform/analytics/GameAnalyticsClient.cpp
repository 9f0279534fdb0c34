// The shared game-analytics client.
#include "engine/platform/analytics/GameAnalyticsClient.h"

#include <mutex>

#include "engine/platform/analytics/DefaultGameAnalytics.h"

namespace knead {

namespace {
std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<GameAnalyticsClient>& InstanceSlot() {
    static std::shared_ptr<GameAnalyticsClient> slot;
    return slot;
}
}  // namespace

std::shared_ptr<GameAnalyticsClient> GameAnalyticsClient::Instance() {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_shared<DefaultGameAnalytics>();
    return slot;
}

std::shared_ptr<GameAnalyticsClient> GameAnalyticsClient::SetInstance(
    std::shared_ptr<GameAnalyticsClient> client) {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    auto& slot = InstanceSlot();
    auto previous = std::move(slot);
    slot = std::move(client);
    return previous;
}

}  // namespace knead
