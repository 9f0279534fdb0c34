// The knife's path through each loaf part, the seams, the crumbs, the falling parts.
#include "game/controls/UI_SlicingJoystick.h"

#include "engine/base/Random.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "game/controls/ControlLevel.h"
#include "game/controls/ControlSounds.h"
#include "game/core/ScenesLoader.h"
#include "game/services/VibrationManager.h"

namespace knead {

// Cuts the loaf part by part while the player holds the control. The first press starts
// Slicing_Coroutine, which handles one part and then starts itself again for the next; later
// presses and releases mainly switch pause, which holds the knife on its way down and during the
// cut but not on its moves above the bread. isSlicing tells the vibration routine when the knife
// is in the bread. Work that must outlast this control, such as closing the seams, runs on the
// level.
KNEAD_REGISTER_COMPONENT(UI_SlicingJoystick);

namespace {
// The distance at which the knife counts as arrived. The two speeds below are in world units per
// second, as MoveKnifeToward multiplies them by the physics step.
constexpr float kReached = 0.001f;
constexpr float kTravelSpeed = 2.1f;
constexpr float kSawSpeed = 1.8f;

VibrationManager* LevelVibration() {
    ControlLevel* level = ControlLevel::Current();
    return level ? level->GetVibrationManager() : nullptr;
}
}  // namespace

void UI_SlicingJoystick::Reflect(Fields& f) {
    f("ui_help", ui_help)("ui_firstLevelHelper", ui_firstLevelHelper)("knifeGO", knifeGO)(
        "crumbsPS", crumbsPS)("knifeAnimator", knifeAnimator)("slicedBreadController",
                                                               slicedBreadController);
}

void UI_SlicingJoystick::OnCreate() {
    if (Animator* a = knifeAnimator.Get()) a->speed = 0.0f;
    // The knife starts held, so it does not descend before a press.
    pause = true;
    isSlicing = false;
}

void UI_SlicingJoystick::OnEnable() {
    gate_.Shown();
    if (Animator* a = knifeAnimator.Get()) a->SetEnabled(true);
    if (SceneObject* help = ui_help.Get()) help->SetActive(true);
    isSlicing = false;
}

void UI_SlicingJoystick::OnFirstFrame() {
    if (SceneObject* helper = ui_firstLevelHelper.Get()) {
        ScenesLoader* loader = ScenesLoader::Instance();
        helper->SetActive(loader && loader->IsFirstLevel());
    }
}

void UI_SlicingJoystick::SetCrumbsColor(const ColorSource& colors) {
    if (ParticleEffect* ps = crumbsPS.Get()) ps->startColor = colors;
}

void UI_SlicingJoystick::OnPointerDown(PointerEventData& eventData) {
    if (!gate_.Press(eventData.frame)) return;
    pause = false;
    SlicedBreadController* bread = slicedBreadController.Get();
    if (!slicingStarted_ && bread && !bread->parts.empty()) {
        indexCurrentPart = 0;
        slicingStarted_ = true;
        slicingCoroutine = StartRoutine(Slicing_Coroutine());
    }
    if (SceneObject* help = ui_help.Get()) help->SetActive(false);
    StopRoutine(vibrationCoroutine);
    vibrationCoroutine = StartRoutine(Vibration_Coroutine());
}

void UI_SlicingJoystick::OnPointerUp(PointerEventData&) {
    if (!gate_.Release()) return;
    pause = true;
    if (Animator* a = knifeAnimator.Get()) a->speed = 0.0f;
    if (ParticleEffect* ps = crumbsPS.Get()) ps->Stop();
    if (SceneObject* help = ui_help.Get()) help->SetActive(true);
    isSlicing = false;
    StopRoutine(vibrationCoroutine);
}

// Advances one physics step, so callers repeat it with a wait in between until KnifeAt reports
// arrival.
void UI_SlicingJoystick::MoveKnifeToward(Vec3 target, float speed) {
    if (SceneObject* knife = knifeGO.Get()) {
        Transform& t = knife->GetTransform();
        t.SetPosition(MoveTowards(t.Position(), target, speed * Time::FixedDeltaTime()));
    }
}

bool UI_SlicingJoystick::KnifeAt(Vec3 target) const {
    SceneObject* knife = knifeGO.Get();
    // Without a knife there is nothing to wait for.
    return !knife || Distance(knife->GetTransform().Position(), target) <= kReached;
}

Routine UI_SlicingJoystick::Slicing_Coroutine() {
    SlicedBreadController* bread = slicedBreadController.Get();
    if (!bread || indexCurrentPart < 0 || indexCurrentPart >= static_cast<int>(bread->parts.size()))
        co_return;
    const int i = indexCurrentPart;
    const int partCount = static_cast<int>(bread->parts.size());
    RoutineHandle reduceBSCoroutine;
    bool reduceStarted = false;
    bool riseBSReady = false;
    bool soundGenerate = false;

    auto pointOf = [](const Ref<Transform>& t) { return t ? t->Position() : Vec3::Zero(); };
    const Vec3 begin = pointOf(bread->parts[i].beginSlicingPoint);
    const Vec3 end = pointOf(bread->parts[i].endSlicingPoint);
    Vec3 topPoint = begin;
    if (Transform* top = bread->topKnifePoint.Get()) topPoint.y = top->Position().y;

    // Over the part, whether pressed or not.
    while (!KnifeAt(topPoint)) {
        MoveKnifeToward(topPoint, kTravelSpeed);
        co_await WaitPhysicsStep();
    }
    // Down to the start only while pressed.
    while (!KnifeAt(begin)) {
        if (!pause) MoveKnifeToward(begin, kTravelSpeed);
        co_await WaitPhysicsStep();
    }
    // Entering the bread.
    if (!soundGenerate) {
        PlayCameraOneShot("breadslicing");
        soundGenerate = true;
    }
    isSlicing = true;
    if (ParticleEffect* ps = crumbsPS.Get())
        if (!ps->IsPlaying()) ps->Play();
    // The saw.
    const bool lastPart = i == partCount - 1;
    while (!KnifeAt(end)) {
        if (!pause) {
            if (Animator* a = knifeAnimator.Get()) a->speed = 1.0f;
            MoveKnifeToward(end, kSawSpeed);
            bread = slicedBreadController.Get();
            if (!lastPart && bread) {
                if (!riseBSReady) {
                    bread->parts[i].AddWeightBlendShape(Time::FixedDeltaTime() * 1.5f *
                                                        bread->speedRiseBlendShape);
                    riseBSReady = bread->parts[i].IsMaximumBlendShapeWeightReady();
                } else if (!reduceStarted) {
                    if (ControlLevel* level = ControlLevel::Current()) {
                        reduceBSCoroutine =
                            level->RoutineHost().StartRoutine(ReduceBlandShapeWeight_Coroutine(
                                slicedBreadController, i, bread->speedReduceBlendShape));
                        reduceStarted = true;
                    }
                }
            }
        }
        co_await WaitPhysicsStep();
    }
    // Cut through.
    isSlicing = false;
    bread = slicedBreadController.Get();
    ControlLevel* level = ControlLevel::Current();
    if (bread && level)
        level->RoutineHost().StartRoutine(ReduceBlandShapeWeight_Coroutine(
            slicedBreadController, i, bread->speedReduceBlendShape));
    if (bread) {
        if (RigidBody* body = bread->parts[i].rigidbody.Get()) {
            body->SetKinematic(false);
            if (i > 0) {
                const Vec3 direction = pointOf(bread->parts[i - 1].beginSlicingPoint) -
                                       pointOf(bread->parts[i].beginSlicingPoint);
                body->AddForce(direction.Normalized() * bread->forceFallSlice, ForceMode::Force);
            }
        }
    }
    if (VibrationManager* v = LevelVibration()) v->PlayMiddleVibration();
    if (Animator* a = knifeAnimator.Get()) a->speed = 0.0f;
    if (ParticleEffect* ps = crumbsPS.Get()) ps->Stop();
    // Back up, whether pressed or not.
    while (!KnifeAt(topPoint)) {
        MoveKnifeToward(topPoint, kTravelSpeed);
        co_await WaitPhysicsStep();
    }
    level = ControlLevel::Current();
    bread = slicedBreadController.Get();
    if (level && bread)
        level->RoutineHost().StartRoutine(
            level->TurnPieceKinematic(bread->parts[i].rigidbody.Get()));

    indexCurrentPart += 1;
    if (indexCurrentPart >= partCount - 1) {
        if (indexCurrentPart == partCount - 1 && bread) {
            if (RigidBody* endPiece = bread->parts[indexCurrentPart].rigidbody.Get())
                endPiece->SetKinematic(false);
            if (VibrationManager* v = LevelVibration()) v->PlayMiddleVibration();
        }
        StopRoutine(vibrationCoroutine);
        if (level) level->OnSlicingDone();
        co_return;
    }
    StartRoutine(Slicing_Coroutine());
}

Routine UI_SlicingJoystick::Vibration_Coroutine() {
    for (;;) {
        // Runs for the length of a press, but stays silent while the knife is travelling outside
        // the bread.
        if (isSlicing)
            if (VibrationManager* v = LevelVibration()) v->PlayVibrationPattern();
        co_await WaitSeconds(Random::Range(0.04f, 0.06f));
    }
}

// Lowers the seam's average weight to 10, not to 0. It works from its own copies of the arguments
// and reads no field of this control, so it can go on after the control is hidden.
Routine UI_SlicingJoystick::ReduceBlandShapeWeight_Coroutine(Ref<SlicedBreadController> bread,
                                                             int part, float speed) {
    for (;;) {
        SlicedBreadController* b = bread.Get();
        // Bread and index are checked again after each wait, because the level keeps this running
        // while the loaf may be removed.
        if (!b || part < 0 || part >= static_cast<int>(b->parts.size())) co_return;
        if (b->parts[part].GetBlendShapesWeightsAVG() <= 10.0f) co_return;
        b->parts[part].AddWeightBlendShape(-(Time::FixedDeltaTime() * speed));
        co_await WaitPhysicsStep();
    }
}

}  // namespace knead
