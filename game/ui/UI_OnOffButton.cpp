// The sound and vibration switch's icon swap.
#include "game/ui/UI_OnOffButton.h"

#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_OnOffButton);

void UI_OnOffButton::Init(bool on) {
    if (OnIcon) OnIcon->SetActive(on);
    if (OffIcon) OffIcon->SetActive(!on);
}

}  // namespace knead
