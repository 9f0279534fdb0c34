// Holding the jug's pour clip at its ends.
#include "game/props/DynamicJugController.h"

#include "engine/anim/Animator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "game/props/PropLevel.h"

namespace knead {

// Freezes the pour clip by setting the animator's speed parameter to 0 when an end event arrives.
// The parameter's sign tells the play direction, so each handler ignores plays that are leaving
// its end.
KNEAD_REGISTER_COMPONENT(DynamicJugController);

namespace {
constexpr const char* kSpeed = "SpeedMultiplier";
}

void DynamicJugController::Reflect(Fields& f) {
    f("animator", animator)("waterModelGO", waterModelGO);
    f.Event("ForcePauseAnimation_Begin", [this] { ForcePauseAnimation_Begin(); });
    f.Event("ForcePauseAnimation_End", [this] { ForcePauseAnimation_End(); });
}

void DynamicJugController::OnCreate() {
    if (!animator) animator = GetComponent<Animator>();
}

void DynamicJugController::ForcePauseAnimation_Begin() {
    if (!animator || animator->GetFloat(kSpeed) != -1.0f) return;
    animator->SetFloat(kSpeed, 0.0f);
    PropLevel* level = PropLevel::Current();
    if (level && level->IsRiseWaterReady() && waterModelGO) waterModelGO->SetActive(false);
}

void DynamicJugController::ForcePauseAnimation_End() {
    if (!animator || animator->GetFloat(kSpeed) != 1.0f) return;
    animator->SetFloat(kSpeed, 0.0f);
}

}  // namespace knead
