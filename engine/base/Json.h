// The JSON type used across the runtime: keys stay in insertion order.
#pragma once

#include <nlohmann/json.hpp>

namespace knead {
using Json = nlohmann::ordered_json;
}
