// The flour choice window: three cards of the flours the level offers, opened by Start.
#pragma once

#include "game/recipes/FlourData.h"
#include "game/ui/UI_ChoiceWindow.h"
#include "game/ui/UI_FlourButton.h"

namespace knead {

class UI_FlourChoice : public UI_ChoiceWindow<UI_FlourButton, FlourData> {};

}  // namespace knead
