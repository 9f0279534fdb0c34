// A flour card: its picture and name, its box model in the kitchen slot, and the pick.
#include "game/ui/UI_FlourButton.h"

#include "engine/render/ParticleEffect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/recipes/FlourData.h"
#include "game/ui/ScreenLevel.h"
#include "game/ui/UI_MainManager.h"
#include "game/ui/UiLabels.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_FlourButton);

namespace {
// The box's dust effects play at the level's flour-effects point, not inside the box slot.
void MoveEffect(const Ref<ParticleEffect>& effect, Transform* point) {
    if (!effect || !point) return;
    Transform& t = effect->GetTransform();
    t.SetParent(point, false);
    t.SetLocalPosition(Vec3{});
}
}  // namespace

void UI_FlourButton::Init(std::shared_ptr<FlourData> _data, std::function<void()> clickAction) {
    data = std::move(_data);
    SO_FlourData* main = data ? data->mainData.get() : nullptr;
    if (imageIcon) imageIcon->sprite = main ? main->Icon : nullptr;
    if (nameLabel) nameLabel->text = main ? ui_labels::EntryName(*main, "flour") : std::string();
    if (main && main->flourBoxPrefab && flourBoxPoint) {
        SceneObject* box = GetSceneObject().GetWorld().Instantiate(*main->flourBoxPrefab, flourBoxPoint.Get());
        box->GetTransform().SetLocalPositionAndRotation(Vec3{}, Quat::Identity());
        boxController = box->GetComponent<DynamicFlourBoxController>();
        if (boxController) {
            ScreenLevel* level = ScreenLevel::Current();
            Transform* point = level ? level->GetFlourEffectsPoint() : nullptr;
            MoveEffect(boxController->flourPoofPS, point);
            MoveEffect(boxController->flourLoopDustPS, point);
        }
    }
    if (button) {
        button->RemoveAllListeners();
        button->AddListener([this, clickAction = std::move(clickAction)] { OnPress(clickAction); });
    }
}

void UI_FlourButton::OnPress(const std::function<void()>& clickAction) {
    UI_MainManager* ui = UI_MainManager::Instance();
    if (ui && ui->addFlourJoystick) ui->addFlourJoystick->SetFlourBoxController(boxController.Get());
    if (ScreenLevel* level = ScreenLevel::Current()) level->SetupFlour(data, animationKey);
    // One press only: the window closes too, but a second tap in the same frame must not count.
    if (button) button->interactable = false;
    if (clickAction) clickAction();
}

bool UI_FlourButton::IsOriginalOrderComponent() const {
    ScreenLevel* level = ScreenLevel::Current();
    return level && data && level->GetOriginalOrder().flour == data;
}

Transform* UI_FlourButton::GetParentForHelper() const {
    return imageIcon ? &imageIcon->GetTransform() : nullptr;
}

}  // namespace knead
