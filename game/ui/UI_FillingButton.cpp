// A filling card: its picture and name, and the pick.
#include "game/ui/UI_FillingButton.h"

#include "engine/scene/TypeRegistry.h"
#include "game/recipes/FillingData.h"
#include "game/ui/ScreenLevel.h"
#include "game/ui/UiLabels.h"

namespace knead {

// Shows one offered filling and turns a press into the level's choice. The press first passes the
// filling to the level, then disables the button, and last runs the window's callback.
KNEAD_REGISTER_COMPONENT(UI_FillingButton);

void UI_FillingButton::Init(std::shared_ptr<FillingData> _data, std::function<void()> clickAction) {
    data = std::move(_data);
    SO_FillingData* main = data ? data->mainData.get() : nullptr;
    if (imageIcon) imageIcon->sprite = main ? main->Icon : nullptr;
    if (nameLabel) nameLabel->text = main ? ui_labels::EntryName(*main, "filling") : std::string();
    if (!button) return;
    button->RemoveAllListeners();
    button->AddListener([this, clickAction = std::move(clickAction)] {
        if (ScreenLevel* level = ScreenLevel::Current()) level->SetupFilling(data);
        if (button) button->interactable = false;
        if (clickAction) clickAction();
    });
}

bool UI_FillingButton::IsOriginalOrderComponent() const {
    ScreenLevel* level = ScreenLevel::Current();
    return level && data && level->GetOriginalOrder().filling == data;
}

Transform* UI_FillingButton::GetParentForHelper() const {
    return imageIcon ? &imageIcon->GetTransform() : nullptr;
}

}  // namespace knead
