// The flour choice window: three cards of the flours the level offers, with a pointing hand
// and a help label on the first level.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "game/ui/UI_FlourButton.h"

namespace knead {

struct FlourData;

class UI_FlourChoice : public Component {
public:
    // The three cards, in offer order.
    Ref<UI_FlourButton> button_1;
    Ref<UI_FlourButton> button_2;
    Ref<UI_FlourButton> button_3;
    Ref<SceneObject> firstLevelHelpLabel;
    Ref<SceneObject> firstLevelHelperHand;

    // Fills the three cards in this order and sets up the first-level help.
    void Init(std::shared_ptr<FlourData> data_1, std::shared_ptr<FlourData> data_2,
              std::shared_ptr<FlourData> data_3);
    void Open();

    void Reflect(Fields& f) override {
        f("button_1", button_1)("button_2", button_2)("button_3", button_3)(
            "firstLevelHelpLabel", firstLevelHelpLabel)("firstLevelHelperHand", firstLevelHelperHand);
    }

private:
    void Close();
    // On level 1 the hand sits on the ordered entry's picture and the label shows; otherwise
    // both are hidden.
    void CheckFirstLevelHelp();
};

}  // namespace knead
