// The filling choice window: filling its three cards, the first-level help, opening and closing.
#include "game/ui/UI_FillingChoice.h"

#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "game/core/ScenesLoader.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UI_OrderCard.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_FillingChoice);

void UI_FillingChoice::Init(std::shared_ptr<FillingData> data_1, std::shared_ptr<FillingData> data_2,
                           std::shared_ptr<FillingData> data_3) {
    Ref<UI_FillingChoice> self(this);
    auto callback = [self] {
        if (!self) return;
        UI_MainManager* ui = UI_MainManager::Instance();
        if (ui) ui->PlayClickSound();
        // The order card has done its job once the last ingredient is picked.
        if (ui && ui->orderCard) ui->orderCard->GetSceneObject().SetActive(false);
        self->Close();
    };
    if (button_1) button_1->Init(std::move(data_1), callback);
    if (button_2) button_2->Init(std::move(data_2), callback);
    if (button_3) button_3->Init(std::move(data_3), callback);
    CheckFirstLevelHelp();
}

void UI_FillingChoice::Open() { GetSceneObject().SetActive(true); }

void UI_FillingChoice::Close() { GetSceneObject().SetActive(false); }

void UI_FillingChoice::CheckFirstLevelHelp() {
    ScenesLoader* loader = ScenesLoader::Instance();
    const bool show = loader && loader->IsFirstLevel();
    if (show && firstLevelHelperHand) {
        Transform& hand = firstLevelHelperHand->GetTransform();
        for (const Ref<UI_FillingButton>* b : {&button_1, &button_2, &button_3}) {
            if (*b && (*b)->IsOriginalOrderComponent()) {
                if (Transform* anchor = (*b)->GetParentForHelper()) hand.SetParent(anchor, false);
            }
        }
        hand.SetLocalPosition(Vec3{});
    }
    if (firstLevelHelperHand) firstLevelHelperHand->SetActive(show);
    if (firstLevelHelpLabel) firstLevelHelpLabel->SetActive(show);
}

}  // namespace knead
