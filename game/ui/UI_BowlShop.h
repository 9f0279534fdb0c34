// The bowl shop window: unlock a random bowl for coins or for free, pick one, and leave with
// it as the bowl in use (shown in the kitchen from the next level on).
#pragma once

#include <vector>

#include "game/shop/RandomUnlockShop.h"
#include "game/ui/UI_BowlShopCell.h"

namespace knead {

class UI_BowlShop : public RandomUnlockShop {
public:
    // Cell i is bowl i.
    std::vector<Ref<UI_BowlShopCell>> ui_cells;
    Ref<UI_BowlShopCell> currentCell;

    void Reflect(Fields& f) override;

protected:
    PurchasedData& Record(GameManager& gm) const override;
    int32_t Price(const GameManager& gm) const override;
    size_t CellCount() const override { return ui_cells.size(); }
    RandomUnlockCell* CellAt(size_t i) const override { return ui_cells[i].Get(); }
    RandomUnlockCell* CurrentCell() const override { return currentCell.Get(); }
    void SetCurrentCell(RandomUnlockCell* cell) override;
    void InitCell(RandomUnlockCell& cell, int index, bool isLock) override;
};

}  // namespace knead
