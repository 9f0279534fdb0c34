// One cell of the knife shop window: a knife's icon, lock overlay, highlight and 3D preview.
#pragma once

#include "game/shop/RandomUnlockCell.h"

namespace knead {

class UI_KnifeShop;

class UI_KnifeShopCell : public RandomUnlockCell {
public:
    Ref<UI_KnifeShop> knifeShop;

    // Binds the press and draws the cell for knife `_index`, locked or not.
    void Init(UI_KnifeShop* parent, int _index, bool _isLock);

    void Reflect(Fields& f) override;

protected:
    RandomUnlockShop* Owner() const override;
};

}  // namespace knead
