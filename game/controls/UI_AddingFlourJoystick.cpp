// The flour pouring control: the tilt forward while pressed, the tilt back on release.
#include "game/controls/UI_AddingFlourJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/ProgressBar.h"
#include "game/controls/ControlLevel.h"
#include "game/controls/ControlSounds.h"
#include "game/controls/StageControlSupport.h"
#include "game/props/DynamicFlourBoxController.h"

namespace knead {

// Tips the flour box while the control is held and tilts it back after release. A press starts
// Touch_Coroutine, which raises the pitch once per physics step, shapes the falling flour and,
// near full tilt, runs the stage animation and the progress bar. Release freezes the animation and
// clears isTouch; the touch routine sees that on its next step and hands over to Back_Coroutine.
// ForceStop skips that handover and starts the tilt back itself. Both routines measure against the
// rest pitch that OnFirstFrame reads.
KNEAD_REGISTER_COMPONENT(UI_AddingFlourJoystick);

void UI_AddingFlourJoystick::Reflect(Fields& f) {
    f("ui_help", ui_help)("ui_firstLevelHelper", ui_firstLevelHelper)("ui_flourProgress", ui_flourProgress)(
        "stageAnimator", stageAnimator)("boxController", boxController)("speedRotation", speedRotation)(
        "maxAngleOffset", maxAngleOffset)("activateFlourFallAngleOffset", activateFlourFallAngleOffset)(
        "durationAddingFlour", durationAddingFlour);
}

void UI_AddingFlourJoystick::SetFlourBoxController(DynamicFlourBoxController* _dynamicFlourBoxController) {
    boxController = _dynamicFlourBoxController;
}

DynamicFlourBoxController* UI_AddingFlourJoystick::GetFlourBoxController() const { return boxController.Get(); }

float UI_AddingFlourJoystick::Pitch() const {
    DynamicFlourBoxController* box = boxController.Get();
    SceneObject* go = box ? box->flourBoxGO.Get() : nullptr;
    return go ? go->GetTransform().LocalEulerAngles().x : 0.0f;
}

void UI_AddingFlourJoystick::SetPitch(float pitch) {
    DynamicFlourBoxController* box = boxController.Get();
    SceneObject* go = box ? box->flourBoxGO.Get() : nullptr;
    if (!go) return;
    Transform& t = go->GetTransform();
    Vec3 e = t.LocalEulerAngles();
    t.SetLocalEulerAngles({pitch, e.y, e.z});
}

void UI_AddingFlourJoystick::OnFirstFrame() {
    startAngleX = Pitch();
    // The authored pitch counts as rest, so a box authored at 0 with the default offset of 90 is
    // fully tilted at 90.
    targetAngleX = startAngleX + maxAngleOffset;
    time = 0;
    if (ProgressBar* bar = ui_flourProgress.Get()) bar->SetValue(0);
    stagecontrols::ShowFirstLevelHelper(ui_firstLevelHelper);
}

void UI_AddingFlourJoystick::OnEnable() { stagecontrols::Show(ui_help, true); }

void UI_AddingFlourJoystick::OnPointerDown(PointerEventData&) {
    isTouch = true;
    stagecontrols::TouchVibration();
    StartRoutine(Touch_Coroutine());
    stagecontrols::Show(ui_help, false);
}

void UI_AddingFlourJoystick::OnPointerUp(PointerEventData&) {
    // Speed 0 holds the stage animation at its present frame, and the next pour goes on from
    // there.
    if (Animator* a = stageAnimator.Get()) a->speed = 0;
    isTouch = false;
    stagecontrols::Show(ui_help, true);
}

void UI_AddingFlourJoystick::ForceStop() {
    isTouch = false;
    StopAllRoutines();
    if (ControlLevel* level = ControlLevel::Current())
        backCoroutine = level->RoutineHost().StartRoutine(Back_Coroutine());
}

void UI_AddingFlourJoystick::PlayFlourSound() { KeepLoopPlaying(FlourEmitter, "flourfall"); }

void UI_AddingFlourJoystick::StopFlourSound() { StopLoop(FlourEmitter); }

Routine UI_AddingFlourJoystick::Touch_Coroutine() {
    float progressRotation = 0;
    // One degree under the present pitch, so that the first comparison in the loop passes.
    float last_angle = Pitch() - 1;
    bool poofDone = false;
    // A press during the tilt back takes over from it; otherwise both routines would move the same
    // pitch in opposite directions.
    backCoroutine.Stop();
    while (true) {
        if (!isTouch) {
            backCoroutine = StartRoutine(Back_Coroutine());
            co_return;
        }
        DynamicFlourBoxController* box = boxController.Get();
        const float step = Time::FixedDeltaTime();
        float pitch = Pitch();
        // The tilt goes on only while the pitch read back keeps growing and is more than 0.1
        // degrees short of the target. After that progressRotation keeps its last value, so the
        // pour below carries on with the box at rest in full tilt.
        if (last_angle < pitch && std::fabs(pitch - targetAngleX) > 0.1f) {
            last_angle = pitch;
            // Never past the full tilt: a fast tilt would otherwise run on into the fold.
            const float next = std::min(pitch + step * speedRotation, targetAngleX);
            SetPitch(next);
            progressRotation = (next - startAngleX) / maxAngleOffset;
        }
        if (box) {
            // The flour shape opens over the last 70% of the tilt: progress 0.3 gives 0, 0.65
            // gives 0.5 and 1 gives 1.
            if (progressRotation > 0.3f && !box->IsMaximumWeightBS(box->FlourFall))
                box->SetProgressBS(box->FlourFall, (progressRotation - 0.3f) / 0.7f);
            pitch = Pitch();
            // Two thresholds follow each other. With the default offsets of 45 and 90 the falling
            // flour appears at half tilt, but the stage moves only past 0.85, which is 76.5
            // degrees above rest.
            if (pitch >= startAngleX + activateFlourFallAngleOffset) {
                box->ActivateFlourFallEffect();
                if (progressRotation > 0.85f) {
                    // The flag is local to the routine, so the puff, the dust and the sound start
                    // once per press.
                    if (!poofDone) {
                        if (ParticleEffect* poof = box->flourPoofPS.Get()) poof->Play();
                        if (ParticleEffect* dust = box->flourLoopDustPS.Get()) dust->Play();
                        PlayFlourSound();
                        poofDone = true;
                    }
                    if (Animator* a = stageAnimator.Get()) a->speed = 1;
                    // Time counts only while flour pours and is not reset on release, so several
                    // short presses add up to one pour.
                    time += step;
                    if (ProgressBar* bar = ui_flourProgress.Get()) bar->SetValue(time / durationAddingFlour);
                }
            }
        }
        co_await WaitPhysicsStep();
    }
}

Routine UI_AddingFlourJoystick::Back_Coroutine() {
    float progressRotation = 0;
    // One degree over the present pitch, the mirror of the start value in Touch_Coroutine.
    float last_angle = Pitch() + 1;
    while (true) {
        const float pitch = Pitch();
        // Ends within 0.1 degrees of rest, or as soon as the pitch read back no longer falls.
        if (!(last_angle > pitch && std::fabs(pitch - startAngleX) > 0.1f)) break;
        last_angle = pitch;
        // Never past the rest pitch, or a fast tilt would swing on beyond it.
        const float next = std::max(pitch - Time::FixedDeltaTime() * speedRotation, startAngleX);
        SetPitch(next);
        progressRotation = (next - startAngleX) / maxAngleOffset;
        DynamicFlourBoxController* box = boxController.Get();
        if (box && progressRotation > 0.3f && box->GetWeightBS(box->FlourFall) > 0)
            box->SetProgressBS(box->FlourFall, (progressRotation - 0.3f) / 0.7f);
        // The same angle that starts the falling flour ends it on the way back; the calls repeat
        // on each step below it.
        if (Pitch() < startAngleX + activateFlourFallAngleOffset) {
            if (box) {
                if (ParticleEffect* dust = box->flourLoopDustPS.Get()) dust->Stop();
                box->DeactivateFlourFallEffect();
            }
            StopFlourSound();
        }
        co_await WaitPhysicsStep();
    }
    // The loop can stop a little short of rest, so the exact pitch is written to keep small errors
    // from adding up over presses.
    SetPitch(startAngleX);
}

}  // namespace knead
