// One cell of the bowl shop window: a bowl's icon, lock overlay, highlight and 3D preview.
#pragma once

#include "game/shop/RandomUnlockCell.h"

namespace knead {

class UI_BowlShop;

class UI_BowlShopCell : public RandomUnlockCell {
public:
    Ref<UI_BowlShop> bowlShop;

    // Binds the press and draws the cell for bowl `_index`, locked or not.
    void Init(UI_BowlShop* parent, int _index, bool _isLock);

    void Reflect(Fields& f) override;

protected:
    RandomUnlockShop* Owner() const override;
};

}  // namespace knead
