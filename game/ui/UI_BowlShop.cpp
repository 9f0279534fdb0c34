// The bowl shop window over the save record's bowls.
#include "game/ui/UI_BowlShop.h"

#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"

namespace knead {

// Adapts the shared random-unlock shop to bowls by supplying the purchase record, the price and
// the cells. The base class works with cells by their base type, and the overrides here cast them
// back.
KNEAD_REGISTER_COMPONENT(UI_BowlShop);

void UI_BowlShop::Reflect(Fields& f) {
    f("unlockForCoinsButton", unlockForCoinsButton)("priceUnlockTMP", priceUnlockTMP)(
        "unlockForAdsButton", unlockForAdsButton)("exitButton", exitButton)("notEnoughCoinsGO", notEnoughCoinsGO)("previewPlinthGO", previewPlinthGO)("ui_cells", ui_cells)(
        "currentCell", currentCell);
}

PurchasedData& UI_BowlShop::Record(GameManager& gm) const { return gm.playerData.pd_bowls; }

int32_t UI_BowlShop::Price(const GameManager& gm) const { return gm.PriceUnlockBowl; }

void UI_BowlShop::SetCurrentCell(RandomUnlockCell* cell) {
    // The cast is unchecked, so the cell must be one of this shop's own; null stays null.
    currentCell = static_cast<UI_BowlShopCell*>(cell);
}

void UI_BowlShop::InitCell(RandomUnlockCell& cell, int index, bool isLock) {
    static_cast<UI_BowlShopCell&>(cell).Init(this, index, isLock);
}

}  // namespace knead
