// The knife shop window over the save record's knifes.
#include "game/ui/UI_KnifeShop.h"

#include "engine/scene/TypeRegistry.h"
#include "game/core/GameManager.h"

namespace knead {

// Adapts the shared random-unlock shop to knives: the base class runs the unlocking and selection,
// while these overrides tell it which record, price and cells to use.
KNEAD_REGISTER_COMPONENT(UI_KnifeShop);

void UI_KnifeShop::Reflect(Fields& f) {
    f("unlockForCoinsButton", unlockForCoinsButton)("priceUnlockTMP", priceUnlockTMP)(
        "unlockForAdsButton", unlockForAdsButton)("exitButton", exitButton)("notEnoughCoinsGO", notEnoughCoinsGO)("previewPlinthGO", previewPlinthGO)("knifeCells", knifeCells)(
        "currentCell", currentCell);
}

// Returned by reference, so changes made through it reach the player's data directly.
PurchasedData& UI_KnifeShop::Record(GameManager& gm) const { return gm.playerData.pd_knifes; }

int32_t UI_KnifeShop::Price(const GameManager& gm) const { return gm.PriceUnlockKnife; }

void UI_KnifeShop::SetCurrentCell(RandomUnlockCell* cell) {
    // Only this shop's own cells may arrive here, since the downcast is not checked.
    currentCell = static_cast<UI_KnifeShopCell*>(cell);
}

void UI_KnifeShop::InitCell(RandomUnlockCell& cell, int index, bool isLock) {
    static_cast<UI_KnifeShopCell&>(cell).Init(this, index, isLock);
}

}  // namespace knead
