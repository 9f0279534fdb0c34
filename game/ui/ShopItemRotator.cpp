// The preview turn, one step per frame.
#include "game/ui/ShopItemRotator.h"

#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(ShopItemRotator);

void ShopItemRotator::OnFrame() {
    GetTransform().Rotate(Vec3(0, -(Time::DeltaTime() * speed), 0));
}

}  // namespace knead
