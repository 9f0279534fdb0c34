// What the flour and filling choice windows share: three cards in offer order, the first-level
// pointing hand and help label, opening, and closing after a pick.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/ScenesLoader.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

template <class ButtonT, class DataT>
class UI_ChoiceWindow : public Component {
public:
    // The three cards, in offer order.
    Ref<ButtonT> button_1;
    Ref<ButtonT> button_2;
    Ref<ButtonT> button_3;
    Ref<SceneObject> firstLevelHelpLabel;
    Ref<SceneObject> firstLevelHelperHand;

    // Fills the three cards in this order and sets up the first-level help.
    void Init(std::shared_ptr<DataT> data_1, std::shared_ptr<DataT> data_2, std::shared_ptr<DataT> data_3) {
        Ref<UI_ChoiceWindow> self(this);
        // Runs after the pressed card's own work.
        auto callback = [self] {
            if (!self) return;
            if (UI_MainManager* ui = UI_MainManager::Instance()) ui->PlayClickSound();
            self->AfterPick();
            self->Close();
        };
        if (button_1) button_1->Init(std::move(data_1), callback);
        if (button_2) button_2->Init(std::move(data_2), callback);
        if (button_3) button_3->Init(std::move(data_3), callback);
        CheckFirstLevelHelp();
    }
    void Open() { GetSceneObject().SetActive(true); }

    void Reflect(Fields& f) override {
        f("button_1", button_1)("button_2", button_2)("button_3", button_3)(
            "firstLevelHelpLabel", firstLevelHelpLabel)("firstLevelHelperHand", firstLevelHelperHand);
    }

protected:
    // What a window does after the click and before it closes.
    virtual void AfterPick() {}

private:
    void Close() { GetSceneObject().SetActive(false); }

    // On level 1 the hand sits on the ordered entry's picture and the label shows; otherwise
    // (and without a scenes loader) both are hidden.
    void CheckFirstLevelHelp() {
        ScenesLoader* loader = ScenesLoader::Instance();
        const bool show = loader && loader->IsFirstLevel();
        if (show && firstLevelHelperHand) {
            Transform& hand = firstLevelHelperHand->GetTransform();
            for (const Ref<ButtonT>* b : {&button_1, &button_2, &button_3}) {
                if (*b && (*b)->IsOriginalOrderComponent()) {
                    if (Transform* anchor = (*b)->GetParentForHelper()) hand.SetParent(anchor, false);
                }
            }
            hand.SetLocalPosition(Vec3{});
        }
        if (firstLevelHelperHand) firstLevelHelperHand->SetActive(show);
        if (firstLevelHelpLabel) firstLevelHelpLabel->SetActive(show);
    }
};

}  // namespace knead
