// One shop's part of the save record: which items are unlocked and which one is in use.
#pragma once

#include <cstdint>
#include <string>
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
    // Fits the record to a shop of `itemCount` items: indexes outside 0 … itemCount − 1 and
    // repeated ones are dropped (the shops count unlocked items by the list's length), and an
    // item in use that is not unlocked gives way to the first unlocked one. With nothing left
    // unlocked the record is a new one's: item 0 unlocked and in use. Returns what it changed,
    // for a log line (empty: the record already fitted).
    std::string KeepWithin(int itemCount);

    void Reflect(Fields& f) { f("currentItem", currentItem)("purchasedIndexes", purchasedIndexes); }
};

}  // namespace knead
