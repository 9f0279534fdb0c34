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

std::string PurchasedData::KeepWithin(int itemCount) {
    if (itemCount <= 0) return {};
    std::string changed;
    std::vector<int32_t> kept;
    for (int32_t index : purchasedIndexes) {
        if (index >= 0 && index < itemCount && std::find(kept.begin(), kept.end(), index) == kept.end())
            kept.push_back(index);
        else
            changed += (changed.empty() ? "dropped unlocked item " : ", ") + std::to_string(index);
    }
    if (kept.empty()) {  // nothing unlocked: as a new record
        kept.push_back(0);
        changed += (changed.empty() ? "" : "; ") + std::string("nothing was unlocked, item 0 is");
    }
    purchasedIndexes = std::move(kept);
    if (!IsPurchased(currentItem)) {
        changed += (changed.empty() ? "" : "; ") + std::string("item in use ") + std::to_string(currentItem) +
                   " is not unlocked, now " + std::to_string(purchasedIndexes.front());
        currentItem = purchasedIndexes.front();
    }
    return changed;
}

bool PurchasedData::IsPurchased(int index) const {
    return std::find(purchasedIndexes.begin(), purchasedIndexes.end(), index) != purchasedIndexes.end();
}

}  // namespace knead
