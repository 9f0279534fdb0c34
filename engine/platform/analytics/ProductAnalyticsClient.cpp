// The shared product-analytics client.
#include "engine/platform/analytics/ProductAnalyticsClient.h"

#include <mutex>

#include "engine/platform/analytics/DefaultProductAnalytics.h"

namespace knead {

namespace {
std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<ProductAnalyticsClient>& InstanceSlot() {
    static std::shared_ptr<ProductAnalyticsClient> slot;
    return slot;
}
}  // namespace

std::shared_ptr<ProductAnalyticsClient> ProductAnalyticsClient::Instance() {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_shared<DefaultProductAnalytics>();
    return slot;
}

std::shared_ptr<ProductAnalyticsClient> ProductAnalyticsClient::SetInstance(
    std::shared_ptr<ProductAnalyticsClient> client) {
    std::lock_guard<std::mutex> lock(InstanceMutex());
    auto& slot = InstanceSlot();
    auto previous = std::move(slot);
    slot = std::move(client);
    return previous;
}

}  // namespace knead
