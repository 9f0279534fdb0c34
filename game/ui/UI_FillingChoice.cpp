// The filling choice window: the pick also hides the order card.
#include "game/ui/UI_FillingChoice.h"

#include "engine/scene/TypeRegistry.h"
#include "game/ui/UI_OrderCard.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_FillingChoice);

void UI_FillingChoice::AfterPick() {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->orderCard) ui->orderCard->GetSceneObject().SetActive(false);
}

}  // namespace knead
