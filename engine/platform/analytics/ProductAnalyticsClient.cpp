// The shared product-analytics client.
#include "engine/platform/analytics/ProductAnalyticsClient.h"

#include "engine/platform/analytics/DefaultProductAnalytics.h"
#include "engine/platform/analytics/SharedClientSlot.h"

namespace knead {

using ProductSlot = SharedClientSlot<ProductAnalyticsClient, DefaultProductAnalytics>;

// Both calls forward to one slot type that pairs the interface with its default implementation, so
// a client handed to SetInstance goes to the same slot that Instance reads from.
std::shared_ptr<ProductAnalyticsClient> ProductAnalyticsClient::Instance() { return ProductSlot::Get(); }

std::shared_ptr<ProductAnalyticsClient> ProductAnalyticsClient::SetInstance(
    std::shared_ptr<ProductAnalyticsClient> client) {
    return ProductSlot::Set(std::move(client));
}

}  // namespace knead
