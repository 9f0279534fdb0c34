// The shared product-analytics client.
#include "engine/services/analytics/ProductAnalyticsClient.h"

#include "engine/services/analytics/DefaultProductAnalytics.h"
#include "engine/services/analytics/SharedClientSlot.h"

namespace knead {

using ProductSlot = SharedClientSlot<ProductAnalyticsClient, DefaultProductAnalytics>;

// Reads through the same ProductSlot that SetInstance writes to, so both must keep using this one
// alias; callers share ownership of the client they get.
std::shared_ptr<ProductAnalyticsClient> ProductAnalyticsClient::Instance() { return ProductSlot::Get(); }

std::shared_ptr<ProductAnalyticsClient> ProductAnalyticsClient::SetInstance(
    std::shared_ptr<ProductAnalyticsClient> client) {
    // The by-value parameter is moved on, as nothing here needs it afterwards.
    return ProductSlot::Set(std::move(client));
}

}  // namespace knead
