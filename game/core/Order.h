// An order: a flour, a filling and a bread shape. Orders name catalogue entries by identity.
#pragma once

#include <cstdint>
#include <memory>

namespace knead {

enum class BreadShape : int32_t { Round = 0, Square = 1, Oval = 2 };

struct FlourData;
struct FillingData;

struct Order {
    // Shared so an order kept from level to level never points at a freed entry; two orders
    // name the same ingredient when they hold the same entry (pointer identity).
    std::shared_ptr<FlourData> flour;
    std::shared_ptr<FillingData> filling;
    BreadShape breadShape = BreadShape::Round;
};

}  // namespace knead
