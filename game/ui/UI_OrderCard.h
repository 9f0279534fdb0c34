// The order card: the ordered flour's and filling's pictures, gliding to its corner when the
// level starts.
#pragma once

#include <memory>

#include "engine/assets/Texture.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"

namespace knead {

class UI_OrderCard : public Component {
public:
    // The card that moves (it may be this object or one below it).
    Ref<SceneObject> orderCardGO;
    // Where the card goes.
    Ref<SceneObject> targetPoint;
    // The card's final scale in width and height.
    float targetScale = 0.6f;
    Ref<Image> flourIcon;
    Ref<Image> fillingIcon;

    void Init(std::shared_ptr<Texture> flourSprite, std::shared_ptr<Texture> fillingSprite);
    // Starts the glide on this card.
    void AlignmentCard();
    // One round per physics step: toward the target at 1000 units a second on a 1080-pixel-wide
    // screen (proportionally faster on wider ones), shrinking by 0.5 a second, until within 0.1
    // of the target. The card is not snapped onto the target, and the scale stops where it got.
    Routine Alignment_Coroutine();

    void Reflect(Fields& f) override {
        f("orderCardGO", orderCardGO)("targetPoint", targetPoint)("targetScale", targetScale)(
            "flourIcon", flourIcon)("fillingIcon", fillingIcon);
    }
};

}  // namespace knead
