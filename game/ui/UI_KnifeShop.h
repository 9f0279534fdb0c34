// The knife shop window: unlock a random knife for coins or for free, pick one, and leave with
// it as the knife in use (shown in the kitchen from the next level on).
#pragma once

#include <vector>

#include "game/shop/RandomUnlockShop.h"
#include "game/ui/UI_KnifeShopCell.h"

namespace knead {

class UI_KnifeShop : public RandomUnlockShop {
public:
    // Cell i is knife i.
    std::vector<Ref<UI_KnifeShopCell>> knifeCells;
    Ref<UI_KnifeShopCell> currentCell;

    void Reflect(Fields& f) override;

protected:
    PurchasedData& Record(GameManager& gm) const override;
    int32_t Price(const GameManager& gm) const override;
    size_t CellCount() const override { return knifeCells.size(); }
    RandomUnlockCell* CellAt(size_t i) const override { return knifeCells[i].Get(); }
    RandomUnlockCell* CurrentCell() const override { return currentCell.Get(); }
    void SetCurrentCell(RandomUnlockCell* cell) override;
    void InitCell(RandomUnlockCell& cell, int index, bool isLock) override;
};

}  // namespace knead
