// The order card's pictures and its glide to the target point.
#include "game/ui/UI_OrderCard.h"

#include "engine/base/Math.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_OrderCard);

namespace {
// The layout places interface objects lazily; bring it in line before reading a position.
Transform& Placed(SceneObject& o) {
    if (const RectTransform* rect = o.GetComponent<RectTransform>()) rect->Sync();
    return o.GetTransform();
}

// Glide speed in pixels per second on a screen of the reference width.
constexpr float kGlideSpeed = 1000.0f;
constexpr float kReferenceWidth = 1080.0f;
constexpr float kShrinkSpeed = 0.5f;
constexpr float kArrivedDistance = 0.1f;
}  // namespace

void UI_OrderCard::Init(std::shared_ptr<Texture> flourSprite, std::shared_ptr<Texture> fillingSprite) {
    if (flourIcon) flourIcon->sprite = std::move(flourSprite);
    if (fillingIcon) fillingIcon->sprite = std::move(fillingSprite);
}

void UI_OrderCard::AlignmentCard() { StartRoutine(Alignment_Coroutine()); }

Routine UI_OrderCard::Alignment_Coroutine() {
    const Vec3 scaleTarget{targetScale, targetScale, 1.0f};
    const float w = static_cast<float>(Screen::Width());
    while (orderCardGO && targetPoint) {
        Transform& card = Placed(*orderCardGO);
        const Vec3 target = Placed(*targetPoint).Position();
        if (Distance(card.Position(), target) <= kArrivedDistance) break;
        const float step = Time::FixedDeltaTime();
        card.SetPosition(MoveTowards(card.Position(), target, step * w / kReferenceWidth * kGlideSpeed));
        card.SetLocalScale(MoveTowards(card.LocalScale(), scaleTarget, step * kShrinkSpeed));
        co_await WaitPhysicsStep();
    }
}

}  // namespace knead
