// The knife shop cell.
#include "game/ui/UI_KnifeShopCell.h"

#include "engine/scene/TypeRegistry.h"
#include "game/ui/UI_KnifeShop.h"

namespace knead {

// Links the cell to its knife shop: Init stores the shop before Setup runs, so Owner() can already
// return it while the base class binds the press and draws the cell.
KNEAD_REGISTER_COMPONENT(UI_KnifeShopCell);

void UI_KnifeShopCell::Init(UI_KnifeShop* parent, int _index, bool _isLock) {
    knifeShop = parent;
    Setup(_index, _isLock);
}

RandomUnlockShop* UI_KnifeShopCell::Owner() const { return knifeShop.Get(); }

void UI_KnifeShopCell::Reflect(Fields& f) {
    f("button", button)("lockGO", lockGO)("Icon", Icon)("activeGO", activeGO)("modelGO", modelGO)(
        "isLock", isLock)("knifeShop", knifeShop)("index", index);
}

}  // namespace knead
