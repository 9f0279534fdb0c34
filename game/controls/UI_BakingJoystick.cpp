// The sweep, the one decision raw/right/burnt, and the bake that follows it.
#include "game/controls/UI_BakingJoystick.h"

#include <algorithm>

#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "game/controls/ControlLevel.h"
#include "game/controls/ControlScreens.h"
#include "game/controls/ControlSounds.h"
#include "game/core/ScenesLoader.h"
#include "game/dough/DoughController.h"
#include "game/services/VibrationManager.h"

namespace knead {

// Turns one press and release into a baking result, then plays the bake out by itself. A press
// starts the indicator sweep on the level; the release reads the indicator, settles on raw, right
// or burnt, fills the result cell and starts the bake and vibration routines on this control. The
// sweep keeps its position in the slider itself, which is where the release finds it. isClick
// closes input from the release on, and isReady, set once percent reaches 1, ends the vibration.
KNEAD_REGISTER_COMPONENT(UI_BakingJoystick);

namespace {
void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}
void SetBar(const Ref<ProgressBar>& bar, float v) {
    if (ProgressBar* b = bar.Get()) b->SetValue(v);
}
// Hides an object after a delay; hosted on the level, which outlives the hidden control.
Routine HideLater(Ref<SceneObject> object, float seconds) {
    // The Ref is taken by value, so the suspended routine holds its own copy through the delay.
    co_await WaitSeconds(seconds);
    SetShown(object, false);
}
}  // namespace

// The burnt look's darkening. The dough's colour is darkened by this once plus once per
// material slot, in its stored (sRGB) values: at 0.5 that is a quarter, which the screen shows
// as a near-black crust; at 0.3 about half, which reads as dark, overdone bread.
constexpr float kBurntDarkening = 0.3f;

void UI_BakingJoystick::Reflect(Fields& f) {
    f("controlSlider", controlSlider)("minGreenZone", minGreenZone)("maxGreenZone", maxGreenZone)(
        "rawBread", rawBread)("normalBread", normalBread)("burnBread", burnBread)("ui_help", ui_help)(
        "ui_firstLevelHelper", ui_firstLevelHelper)("ui_bakingProgress", ui_bakingProgress)(
        "stoveFire", stoveFire)("steamPS", steamPS)("stoveFirePS", stoveFirePS);
}

void UI_BakingJoystick::OnFirstFrame() {
    percent = 0.0f;
    isReady = false;
    isClick = false;
    for (auto& ps : steamPS)
        if (ParticleEffect* p = ps.Get()) p->GetSceneObject().SetActive(false);
    SetBar(controlSlider, 0.0f);
    SetBar(ui_bakingProgress, 0.0f);
    // The bake's bar shows once there is a bake to show: an empty bar over the stove says nothing.
    if (ProgressBar* bar = ui_bakingProgress.Get()) bar->GetSceneObject().SetActive(false);
    ScenesLoader* loader = ScenesLoader::Instance();
    SetShown(ui_firstLevelHelper, loader && loader->IsFirstLevel());
}

void UI_BakingJoystick::OnEnable() {
    gate_.Shown();
    SetShown(ui_help, true);
}

void UI_BakingJoystick::OnDisable() {
    if (ControlLevel* level = ControlLevel::Current())
        level->RoutineHost().StopRoutine(controlSliderCoroutine);
}

void UI_BakingJoystick::OnPointerDown(PointerEventData& eventData) {
    if (!gate_.Press(eventData.frame) || isReady || isClick) return;
    ControlLevel* level = ControlLevel::Current();
    if (!level) return;
    level->RoutineHost().StopRoutine(controlSliderCoroutine);
    controlSliderCoroutine = level->RoutineHost().StartRoutine(ControlSlider_Coroutine());
    SetShown(ui_help, false);
}

// The slider bounces between 0 and 1 at 0.8 per second, so one crossing takes 1.25 seconds and the
// default green zone is passed in about 0.125 seconds.
Routine UI_BakingJoystick::ControlSlider_Coroutine() {
    ProgressBar* bar = controlSlider.Get();
    if (!bar) co_return;
    float direct = 1.0f;
    bar->SetValue(0.0f);
    while (!isReady) {
        // Looked up again after the wait, because the slider can disappear while the routine is
        // suspended.
        bar = controlSlider.Get();
        if (!bar) co_return;
        float v = bar->Value() + Time::FixedDeltaTime() * 0.8f * direct;
        // Overshoot is cut, not reflected: with a 0.02 s step, 0.99 would become 1.006, so the
        // slider rests on 1 for that step and then turns back.
        if (v >= 1.0f) {
            v = 1.0f;
            direct = -1.0f;
        } else if (v <= 0.0f) {
            v = 0.0f;
            direct = 1.0f;
        }
        bar->SetValue(v);
        co_await WaitPhysicsStep();
    }
}

void UI_BakingJoystick::OnPointerUp(PointerEventData&) {
    if (!gate_.Release() || isReady || isClick) return;
    isClick = true;
    const float v = controlSlider ? controlSlider->Value() : 0.0f;
    ControlLevel* level = ControlLevel::Current();
    DoughController* dough = level ? level->GetDoughBaking() : nullptr;
    ControlScreens* screens = ControlScreens::Current();
    if (v < minGreenZone) {
        if (dough) dough->SetBakingMaterialFinalColor(true, 0.1f);
        if (screens) screens->ShowBakingResult(rawBread, false);
        resultRight = false;
    } else if (v > maxGreenZone) {
        // Darkened by three tenths at each of its two steps: about half as bright, dark bread.
        if (dough) dough->SetBakingMaterialFinalColor(false, kBurntDarkening);
        if (screens) screens->ShowBakingResult(burnBread, false);
        resultRight = false;
    } else {
        if (screens) screens->ShowBakingResult(normalBread, true);
        resultRight = true;
    }
    if (level) level->RoutineHost().StopRoutine(controlSliderCoroutine);
    if (ProgressBar* bar = controlSlider.Get()) bar->GetSceneObject().SetActive(false);
    // The one attempt is spent: the first level's help has nothing left to say.
    SetShown(ui_firstLevelHelper, false);
    if (ProgressBar* bar = ui_bakingProgress.Get()) bar->GetSceneObject().SetActive(true);
    StopRoutine(bakingCoroutine);
    bakingCoroutine = StartRoutine(TouchBaking_Coroutine());
    StopRoutine(vibrationCoroutine);
    vibrationCoroutine = StartRoutine(Vibration_Coroutine());
    SetShown(stoveFire, true);
    for (auto& ps : stoveFirePS)
        if (ParticleEffect* p = ps.Get()) p->Play();
    for (auto& ps : steamPS) {
        if (ParticleEffect* p = ps.Get()) {
            p->GetSceneObject().SetActive(true);
            p->Play();
        }
    }
}

Routine UI_BakingJoystick::TouchBaking_Coroutine() {
    while (percent < 1.0f) {
        const float dt = Time::FixedDeltaTime();
        // Clamped so the last step lands on 1 exactly instead of a hair past it.
        percent = std::min(1.0f, percent + dt * 0.5f);
        ControlLevel* level = ControlLevel::Current();
        DoughController* dough = level ? level->GetDoughBaking() : nullptr;
        if (dough) {
            dough->BakingMaterial(percent);
            dough->ModelingDough(level->GetDoughModelingResult());
            if (!dough->IsMaxBakingScaleReady()) {
                Transform& t = dough->GetTransform();
                t.SetLocalScale(t.LocalScale() + Vec3(dt, dt, dt) * 0.1f);
            }
        }
        SetBar(ui_bakingProgress, percent);
        KeepLoopPlaying(StoveFireEmitter, "stovefire");
        co_await WaitPhysicsStep();
    }
    bakingCoroutine.Reset();
    StopLoop(StoveFireEmitter);
    for (auto& ps : stoveFirePS)
        if (ParticleEffect* p = ps.Get()) p->Stop();
    ControlLevel* level = ControlLevel::Current();
    if (!isReady && level) level->OnBakingDone();
    isReady = true;
    if (level) level->RoutineHost().StartRoutine(HideLater(stoveFire, 0.3f));
}

Routine UI_BakingJoystick::Vibration_Coroutine() {
    auto vibrate = [] {
        if (ControlLevel* level = ControlLevel::Current())
            if (VibrationManager* v = level->GetVibrationManager()) v->PlayShortVibration();
    };
    vibrate();
    for (;;) {
        co_await WaitSeconds(0.05f);
        if (isReady) co_return;
        vibrate();
    }
}

}  // namespace knead
