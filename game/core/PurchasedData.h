// One shop's part of the save record: which items are unlocked and which one is in use.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Fields.h"

namespace knead {

class PurchasedData {
public:
    int32_t currentItem = -1;
    std::vector<int32_t> purchasedIndexes;

    // Takes the other record's values; the lists are not shared afterwards.
    void Copy(const PurchasedData& other);
    bool IsPurchased(int index) const;

    void Reflect(Fields& f) { f("currentItem", currentItem)("purchasedIndexes", purchasedIndexes); }
};

}  // namespace knead
