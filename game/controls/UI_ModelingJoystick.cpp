// Kneading by drag: the pointer ray onto the dough, the progress bar and the kneading sounds.
#include "game/controls/UI_ModelingJoystick.h"

#include <algorithm>

#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Screen.h"
#include "game/controls/ControlLevel.h"
#include "game/controls/ControlSounds.h"
#include "game/core/ScenesLoader.h"
#include "game/dough/DoughController.h"
#include "game/services/VibrationManager.h"

namespace knead {

// Casts the pointer onto the dough and kneads it toward the level's result shape. A drag start
// stores the hit point and starts the sounds; each drag event that hits passes the dough the
// current point and its offset from that start, then shows the progress. At 0.98 the sounds and
// effects stop and the level is told the dough is ready.
KNEAD_REGISTER_COMPONENT(UI_ModelingJoystick);

void UI_ModelingJoystick::Reflect(Fields& f) {
    f("ui_help", ui_help)("ui_firstLevelHelper", ui_firstLevelHelper)(
        "ui_modelingProgress", ui_modelingProgress)("raycastTarget", raycastTarget)(
        "maxRaycastDistance", maxRaycastDistance);
}

void UI_ModelingJoystick::OnFirstFrame() {
    camera = Camera::Main();
    if (ProgressBar* bar = ui_modelingProgress.Get()) bar->SetValue(0.0f);
    if (SceneObject* helper = ui_firstLevelHelper.Get()) {
        ScenesLoader* loader = ScenesLoader::Instance();
        helper->SetActive(loader && loader->IsFirstLevel());
    }
}

void UI_ModelingJoystick::OnEnable() {
    gate_.Shown();
    if (SceneObject* help = ui_help.Get()) help->SetActive(true);
}

// Writes hitPoint only when it returns true, so callers must not use the point after a miss.
bool UI_ModelingJoystick::CastPointer(Vec2 screenPosition, Vec3& hitPoint) const {
    Camera* cam = camera.Get();
    if (!cam) return false;
    RaycastHit hit;
    if (!Physics::Raycast(cam->ScreenPointToRay(screenPosition, Screen::Size()), maxRaycastDistance,
                          raycastTarget, hit))
        return false;
    hitPoint = hit.point;
    return true;
}

void UI_ModelingJoystick::OnBeginDrag(PointerEventData& eventData) {
    if (!gate_.Press(eventData.frame)) return;
    Vec3 point;
    if (CastPointer(eventData.position, point)) old_point = point;
    lastStepPosition_ = eventData.position;
    stepCredit_ = 0.0f;
    if (SceneObject* help = ui_help.Get()) help->SetActive(false);
    if (ControlLevel* level = ControlLevel::Current())
        if (VibrationManager* v = level->GetVibrationManager()) v->PlayShortVibration();
    StopRoutine(soundsCoroutine);
    soundsCoroutine = StartRoutine(PlaybackSounds_Coroutine());
}

void UI_ModelingJoystick::OnDrag(PointerEventData& eventData) {
    if (!gate_.Taken()) return;
    // The frame's time earns its steps; a hair over keeps 60 fps at one step per event.
    stepCredit_ = std::min(stepCredit_ + Time::DeltaTime() * kDragStepsPerSecond + 1e-3f, 20.0f);
    const int steps = static_cast<int>(stepCredit_);
    if (steps == 0) return;
    stepCredit_ -= static_cast<float>(steps);
    const Vec2 from = lastStepPosition_;
    lastStepPosition_ = eventData.position;
    for (int k = 1; k <= steps; ++k) {
        DragStep(from + (eventData.position - from) * (static_cast<float>(k) / static_cast<float>(steps)));
        ControlLevel* level = ControlLevel::Current();
        if (!level || level->IsModelingDoughReady()) return;
    }
}

void UI_ModelingJoystick::DragStep(Vec2 screenPosition) {
    Vec3 point;
    if (!CastPointer(screenPosition, point)) return;
    ControlLevel* level = ControlLevel::Current();
    DoughController* dough = level ? level->GetDoughModeling() : nullptr;
    DoughController* result = level ? level->GetDoughModelingResult() : nullptr;
    if (!dough || !result) return;
    dough->ModelingDough(result, point, point - old_point);
    ProgressBar* bar = ui_modelingProgress.Get();
    const float progress = dough->GetModelingProgress(result);
    if (bar) bar->SetValue(progress);
    if ((bar ? bar->Value() : progress) >= 0.98f) {
        StopRoutine(soundsCoroutine);
        dough->StopModelingEffects();
        level->SetIsModelingDoughReady(true);
    }
}

void UI_ModelingJoystick::OnEndDrag(PointerEventData&) {
    if (!gate_.Release()) return;
    StopRoutine(soundsCoroutine);
    if (SceneObject* help = ui_help.Get()) help->SetActive(true);
}

// The first sound comes at once, the next after a random 0.2 to 1 second. The loop runs until
// OnEndDrag or finished kneading stops it.
Routine UI_ModelingJoystick::PlaybackSounds_Coroutine() {
    for (;;) {
        PlayCameraOneShot("doughmodeling");
        co_await WaitSeconds(Random::Range(0.2f, 1.0f));
    }
}

}  // namespace knead
