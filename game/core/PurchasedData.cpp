// Shop record operations.
#include "game/core/PurchasedData.h"

#include <algorithm>

namespace knead {

// Copies one shop's record by value and answers ownership with a linear search of the unlocked
// list, so order and duplicates do not matter.
void PurchasedData::Copy(const PurchasedData& other) {
    currentItem = other.currentItem;
    purchasedIndexes = std::vector<int32_t>(other.purchasedIndexes.begin(), other.purchasedIndexes.end());
}

bool PurchasedData::IsPurchased(int index) const {
    return std::find(purchasedIndexes.begin(), purchasedIndexes.end(), index) != purchasedIndexes.end();
}

}  // namespace knead
