// The hint pulse.
#include "game/ui/UI_Pulse.h"

#include <cmath>

#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

// Swings the scale around the size read at the first enabling. Later enablings reuse that size,
// because an object hidden mid-swing still carries a swollen or shrunken scale.
KNEAD_REGISTER_COMPONENT(UI_Pulse);

void UI_Pulse::OnEnable() {
    if (!hasRest_) rest_ = GetTransform().LocalScale();
    hasRest_ = true;
    phase_ = 0;
}

void UI_Pulse::OnFrame() {
    if (period <= 0) return;
    phase_ = std::fmod(phase_ + Time::UnscaledDeltaTime() / period, 1.0f);
    float k = 1.0f + amplitude * std::sin(phase_ * 2.0f * kPi);
    GetTransform().SetLocalScale({rest_.x * k, rest_.y * k, rest_.z});
}

}  // namespace knead
