// The bowl shop cell.
#include "game/ui/UI_BowlShopCell.h"

#include "engine/scene/TypeRegistry.h"
#include "game/ui/UI_BowlShop.h"

namespace knead {

// Ties a bowl cell to its shop: Init stores the owner, and the base class reaches it through
// Owner.
KNEAD_REGISTER_COMPONENT(UI_BowlShopCell);

void UI_BowlShopCell::Init(UI_BowlShop* parent, int _index, bool _isLock) {
    // Stored before Setup, so Owner already returns this shop if it is asked during the setup.
    bowlShop = parent;
    Setup(_index, _isLock);
}

RandomUnlockShop* UI_BowlShopCell::Owner() const { return bowlShop.Get(); }

void UI_BowlShopCell::Reflect(Fields& f) {
    f("button", button)("lockGO", lockGO)("Icon", Icon)("activeGO", activeGO)("modelGO", modelGO)(
        "isLock", isLock)("bowlShop", bowlShop)("index", index);
}

}  // namespace knead
