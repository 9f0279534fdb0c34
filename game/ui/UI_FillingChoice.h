// The filling choice window: three cards of the fillings the level offers, opened once the
// water is in the bowl.
#pragma once

#include "game/recipes/FillingData.h"
#include "game/ui/UI_ChoiceWindow.h"
#include "game/ui/UI_FillingButton.h"

namespace knead {

class UI_FillingChoice : public UI_ChoiceWindow<UI_FillingButton, FillingData> {
protected:
    // The order card has done its job once the last ingredient is picked.
    void AfterPick() override;
};

}  // namespace knead
