// The windows' pop-in.
#include "game/ui/UI_PopIn.h"

#include "engine/base/Math.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"

namespace knead {

KNEAD_REGISTER_COMPONENT(UI_PopIn);

float UI_PopIn::BackOut(float t) {
    // The usual "back" easing: about 10 % past the end at its peak.
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    t = Clamp01(t) - 1.0f;
    return 1.0f + c3 * t * t * t + c1 * t * t;
}

void UI_PopIn::OnEnable() {
    StopRoutine(pop_);
    pop_ = StartRoutine(Pop_Coroutine());
}

void UI_PopIn::OnDisable() {
    // A window hidden mid-pop comes back at full size next time.
    StopRoutine(pop_);
    GetTransform().SetLocalScale(Vec3::One());
}

Routine UI_PopIn::Pop_Coroutine() {
    Transform& t = GetTransform();
    float elapsed = 0;
    while (elapsed < duration) {
        float s = fromScale + (1.0f - fromScale) * BackOut(elapsed / duration);
        t.SetLocalScale({s, s, 1.0f});
        co_await WaitFrame();
        // Interface time: the pop plays at its speed whatever the game's time scale.
        elapsed += Time::UnscaledDeltaTime();
    }
    t.SetLocalScale(Vec3::One());
}

}  // namespace knead
