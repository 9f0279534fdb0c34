// One cell of a tabbed-shop page: the item's picture, lock look, selection and in-use marks, a
// purchase sparkle, and the item's model (a preview while the shop is open, the kitchen's prop
// after it closes).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/assets/Texture.h"
#include "engine/base/Math.h"
#include "engine/render/ParticleEffect.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace knead {

class UI_ShopPage;

class UI_ShopPageCell : public Component {
public:
    Ref<Button> button;
    // The cell's background, tinted by the lock state.
    Ref<Image> imageButton;
    Color colorNormalButton = Color::White();
    Color colorLockButton = Color::White();
    Ref<Image> lockIcon;
    Ref<Image> Icon;
    Ref<SceneObject> selectMarkGO;
    Ref<SceneObject> currentMarkGO;
    Ref<ParticleEffect> buyEffectPS;
    // The price tag a locked cell wears, and its figure (the page writes it).
    Ref<SceneObject> priceTagGO;
    Ref<Text> priceTMP;
    Ref<SceneObject> modelGO;
    bool isLock = true;
    Ref<UI_ShopPage> shopPage;

    int Index() const { return index; }

    void Init(UI_ShopPage* parent, int _index, bool _isPurchased, std::shared_ptr<Texture> icon,
              SceneObject* _modelGO);
    // Moves the model under `new_parent` at its origin, unturned, at scale 1.
    void SetModelParent(Transform* new_parent);
    void UpdateView(bool _isLock);
    // The figure on the price tag.
    void SetPrice(int32_t price);
    // Selected: the selection mark and the model shown; a room decor also dresses the stove.
    void SetActiveView(bool isCurrent);
    void SetDeactiveView(bool isCurrent);
    // The sparkle, the unlock chime and a little pop of the cell.
    void PlayBuyEffect();

    void Reflect(Fields& f) override;

private:
    int32_t index = 0;
    void OnClickCell();
    void ApplyLockLook();
    Routine Pop_Coroutine();
    RoutineHandle pop_;
};

}  // namespace knead
