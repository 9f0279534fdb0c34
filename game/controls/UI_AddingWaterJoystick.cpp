// The water pouring control: the jug plays its pour forward while pressed and backward after.
#include "game/controls/UI_AddingWaterJoystick.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/scene/Time.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/ProgressBar.h"
#include "game/controls/ControlLevel.h"
#include "game/controls/ControlSounds.h"
#include "game/controls/StageControlSupport.h"
#include "game/props/MaterialAnimator.h"

namespace knead {

// Pours water while the control is held. StartPour triggers the jug's pour and holds it still; a
// press then plays it forward, and a release or ForceStop plays it backward. Each press also
// starts Touch_Coroutine on the level, which after a short delay raises the water, runs the stage
// animation and fills the progress bar, and after release stops the stage and lowers the water.
// The routine learns of the release only through isTouch.
KNEAD_REGISTER_COMPONENT(UI_AddingWaterJoystick);

namespace {
constexpr const char* kWaterBlend = "Blend_DynamicWater";
constexpr const char* kJugSpeed = "SpeedMultiplier";
// Seconds of holding before the water starts to rise: the jug's tilt to the pouring angle.
constexpr float kStartDelay = 0.5f;
}  // namespace

void UI_AddingWaterJoystick::Reflect(Fields& f) {
    f("ui_help", ui_help)("ui_firstLevelHelper", ui_firstLevelHelper)("ui_waterProgress", ui_waterProgress)(
        "jugAnimator", jugAnimator)("materialAnimator", materialAnimator)("waterBSAnimator", waterBSAnimator)(
        "stageAnimator", stageAnimator)("waterStream", waterStream)("speedRiseBlendParameter", speedRiseBlendParameter)(
        "durationAddingWater", durationAddingWater);
}

void UI_AddingWaterJoystick::OnFirstFrame() {
    isTouch = false;
    if (ProgressBar* bar = ui_waterProgress.Get()) bar->SetValue(0);
    full_time = 0;
    stagecontrols::ShowFirstLevelHelper(ui_firstLevelHelper);
}

void UI_AddingWaterJoystick::OnEnable() { stagecontrols::Show(ui_help, true); }

void UI_AddingWaterJoystick::SetJugSpeed(float multiplier) {
    if (Animator* jug = jugAnimator.Get()) jug->SetFloat(kJugSpeed, multiplier);
}

float UI_AddingWaterJoystick::WaterBlend() const {
    Animator* water = waterBSAnimator.Get();
    return water ? water->GetFloat(kWaterBlend) : 0.0f;
}

void UI_AddingWaterJoystick::SetWaterBlend(float value) {
    if (Animator* water = waterBSAnimator.Get()) water->SetFloat(kWaterBlend, value);
}

void UI_AddingWaterJoystick::StartPour() {
    if (Animator* jug = jugAnimator.Get()) jug->SetTrigger("Pour");
    // A multiplier of 0 keeps the triggered pour from advancing until a press sets it to 1.
    SetJugSpeed(0);
    if (MaterialAnimator* frames = materialAnimator.Get()) frames->SetEnabled(true);
}

void UI_AddingWaterJoystick::OnPointerDown(PointerEventData&) {
    isTouch = true;
    stagecontrols::TouchVibration();
    stagecontrols::Show(ui_help, false);
    SetJugSpeed(1);
    if (ControlLevel* level = ControlLevel::Current())
        level->RoutineHost().StartRoutine(Touch_Coroutine());
}

void UI_AddingWaterJoystick::OnPointerUp(PointerEventData&) {
    isTouch = false;
    stagecontrols::Show(ui_help, true);
    SetJugSpeed(-1);
}

void UI_AddingWaterJoystick::ForceStop() {
    isTouch = false;
    stagecontrols::Show(waterStream, false);
    SetJugSpeed(-1);
}

Routine UI_AddingWaterJoystick::Touch_Coroutine() {
    float blend_value = WaterBlend();
    // A blend left above half by an earlier press shortens the start delay.
    float time = std::max(blend_value - kStartDelay, 0.0f);
    while (isTouch) {
        const float step = Time::FixedDeltaTime();
        time += step;
        if (time > kStartDelay) {
            blend_value = std::min(blend_value + step * speedRiseBlendParameter, 1.0f);
            SetWaterBlend(blend_value);
            if (Animator* stage = stageAnimator.Get()) stage->speed = 1;
            full_time += step;
            if (ProgressBar* bar = ui_waterProgress.Get()) bar->SetValue(full_time / durationAddingWater);
            KeepLoopPlaying(WaterEmitter, "waterfall");
            stagecontrols::Show(waterStream, true);
        }
        co_await WaitPhysicsStep();
    }
    StopLoop(WaterEmitter);
    stagecontrols::Show(waterStream, false);
    if (Animator* stage = stageAnimator.Get()) stage->speed = 0;
    while (true) {
        if (isTouch || blend_value <= 0) co_return;
        blend_value = std::max(blend_value - Time::FixedDeltaTime() * speedRiseBlendParameter, 0.0f);
        SetWaterBlend(blend_value);
        co_await WaitPhysicsStep();
    }
}

}  // namespace knead
