// Stages 4-6 of the level and its result: kneading, baking, slicing, the score and the pay.
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Time.h"
#include "game/controls/ControlSounds.h"
#include "game/controls/UI_BakingJoystick.h"
#include "game/controls/UI_ModelingJoystick.h"
#include "game/controls/UI_SlicingJoystick.h"
#include "game/core/ScenesLoader.h"
#include "game/dough/DoughController.h"
#include "game/level/CameraController.h"
#include "game/level/LevelManager.h"
#include "game/props/SlicedBreadController.h"
#include "game/ui/UI_FinalWindow.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

namespace {
// Carries the level from the mixed dough to the final result. Each stage is a coroutine that
// starts an animation or camera move, waits it out for a fixed time and then shows the joystick
// the player needs. Control comes back through SetIsModelingDoughReady, OnBakingDone and
// OnSlicingDone, which hide that joystick and start the next stage. The waits are not tied to the
// real end of an animation, so they must be kept in step with the clips. OnSlicingDone leads to
// Final, which compares the orders and registers the reward.
template <class T>
void ShowControl(const Ref<T>& control, bool shown) {
    if (T* c = control.Get()) c->GetSceneObject().SetActive(shown);
}
void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}
}  // namespace

Routine LevelManager::Stage_4_Modeling_Coroutine() {
    co_await WaitSeconds(0.5f);
    if (Animator* a = animator_CreateDoughStage.Get()) {
        a->speed = 1.0f;
        a->SetTrigger("DoughFall");
    }
    co_await WaitSeconds(timeDoughFall);
    if (CameraController* camera = cameraController.Get()) camera->Show_Modeling();
    co_await WaitSeconds(0.7f);
    // The mixed dough has landed where the shape's dough lies; from here the shape's dough alone
    // is kneaded, baked and shown.
    if (DoughController* mixed = doughMixingReady.Get(); mixed && mixed != doughModeling.Get()) {
        // The filling stays in the dough that is kneaded from here.
        RehomeFilling(doughModeling.Get());
        mixed->GetSceneObject().SetActive(false);
    }
    if (DoughController* dough = doughModeling.Get()) dough->RegisterTotalDistanceBones(doughModelingResult.Get());
    if (UI_MainManager* ui = UI_MainManager::Instance()) ShowControl(ui->modelingJoystick, true);
    SetShown(conturGO, true);
}

void LevelManager::SetIsModelingDoughReady(bool value) {
    // Only the change from false to true starts baking, so repeated true calls do nothing. A call
    // with false arms it again. The flag is written last, so code run by Start_Stage_5_Baking
    // still reads the old value.
    if (value && !isModelingDoughReady) Start_Stage_5_Baking();
    isModelingDoughReady = value;
}

void LevelManager::Start_Stage_5_Baking() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ShowControl(ui->modelingJoystick, false);
    SetShown(conturGO, false);
    if (DoughController* dough = doughModeling.Get())
        dough->GetTransform().SetParent(doughParent_BakingStage.Get(), true);
    // The finished form goes along: the bake eases the dough's bones toward the form's, and a
    // form left on the board would pull the loaf out of the oven toward it.
    if (DoughController* form = doughModelingResult.Get())
        form->GetTransform().SetParent(doughParent_BakingStage.Get(), true);
    StartRoutine(Stage_5_Baking_Coroutine());
}

Routine LevelManager::Stage_5_Baking_Coroutine() {
    if (CameraController* camera = cameraController.Get()) camera->Show_BeginBaking();
    if (Animator* a = animator_BakingStage.Get()) a->SetEnabled(true);
    co_await WaitSeconds(waitGettingDough);
    if (CameraController* camera = cameraController.Get()) camera->StartMoveToStove();
    co_await WaitSeconds(waitMovementToStove);
    // The joystick appears only after both waits, waitGettingDough plus waitMovementToStove, so
    // baking cannot be steered while the dough is still on its way.
    if (UI_MainManager* ui = UI_MainManager::Instance()) ShowControl(ui->bakingJoystick, true);
}

// Call this once per level: no flag is checked here, and each call starts another slicing routine.
void LevelManager::OnBakingDone() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ShowControl(ui->bakingJoystick, false);
    PlayCameraOneShot("bakingdone");
    StartRoutine(Stage_6_Slicing_Coroutine());
}

Routine LevelManager::Stage_6_Slicing_Coroutine() {
    if (Animator* a = animator_BakingStage.Get()) a->SetTrigger("MoveToSlicingTable");
    UI_MainManager* ui = UI_MainManager::Instance();
    // The joystick gets its bread while still hidden, well before the player can use it.
    if (ui)
        if (UI_SlicingJoystick* slicing = ui->slicingJoystick.Get())
            slicing->SetSlicedBreadController(sliceBread.Get());
    SlicedBreadController* bread = sliceBread.Get();
    if (DoughController* dough = doughBaking.Get()) {
        // The slices take over the look of the baked dough, which must be read before that dough
        // is switched off below.
        if (bread) bread->CopyPropertyBlock(dough->GetMaterialPropertyBlock(), dough->GetColorBakongFinal());
    }
    // Bread on and dough off happen with no wait between them, so the swap falls within one step.
    SetShown(slicedBreadContainerGO, true);
    if (DoughController* dough = doughBaking.Get()) dough->GetSceneObject().SetActive(false);
    if (Animator* a = animator_BakingStage.Get()) a->speed = 1.0f;
    if (CameraController* camera = cameraController.Get()) camera->StartMoveToSlicingTable();
    co_await WaitSeconds(waitMoveToSlicingTable);
    if (Animator* a = animator_SliceStage.Get()) {
        a->SetEnabled(true);
        a->SetTrigger("KnifeMoveToBread");
    }
    co_await WaitSeconds(waitKnifeMovementToSlicing);
    // Fetched again because the pointer from before the two waits may no longer be valid.
    ui = UI_MainManager::Instance();
    if (ui) ShowControl(ui->slicingJoystick, true);
}

Routine LevelManager::TurnPieceKinematic(RigidBody* Body) {
    // The raw pointer is turned into a Ref before the first wait, since the piece may be destroyed
    // during the two seconds. If slicing has ended by then, the piece is left alone, because
    // OnSlicingDone now switches the physics of the whole bread.
    Ref<RigidBody> body = Body;
    co_await WaitSeconds(2.0f);
    if (SlicingWasDone) co_return;
    if (RigidBody* b = body.Get()) b->SetKinematic(true);
}

void LevelManager::OnSlicingDone() {
    if (UI_MainManager* ui = UI_MainManager::Instance()) ShowControl(ui->slicingJoystick, false);
    StartRoutine(KnifeMoveToFinalPoint_Coroutine());
    // Physics goes off before the bread changes parent and comes back in the timer below, so the
    // pieces are not simulated during the move.
    if (SlicedBreadController* bread = sliceBread.Get()) bread->OffPhysics();
    SlicingWasDone = true;
    if (SlicedBreadController* bread = sliceBread.Get())
        if (SceneObject* final = finalSlicedBreadContainerGO.Get())
            bread->GetTransform().SetParent(&final->GetTransform(), true);
    if (Transform* parent = doughParent_BakingStage.Get()) parent->GetSceneObject().SetActive(false);
    if (Animator* a = animator_SliceStage.Get()) a->SetTrigger("Final");
    if (CameraController* camera = cameraController.Get()) camera->ShowFinal();
    // The result is worked out 0.8 s later, after the pieces have their physics back.
    StartTimer(0.8f, [this] {
        if (SlicedBreadController* bread = sliceBread.Get()) bread->OnPhysics();
        Final();
    });
}

// Moves the knife once per physics step until it is within 0.001 units and 2 degrees of the
// target. Position moves at a constant 2 units per second: with a step of 0.02 s that is 0.04 a
// step, so one unit takes 25 steps. Rotation closes only a fraction of the remaining angle, about
// 4% a step here, and so needs the wider tolerance to finish. The routine also ends if either
// transform disappears.
Routine LevelManager::KnifeMoveToFinalPoint_Coroutine() {
    for (;;) {
        Transform* knife = knifeContainer.Get();
        Transform* target = finalPointForKnife.Get();
        if (!knife || !target) co_return;
        const float dt = Time::FixedDeltaTime();
        bool ready = true;
        if (Distance(knife->Position(), target->Position()) > 0.001f) {
            ready = false;
            knife->SetPosition(MoveTowards(knife->Position(), target->Position(), 2.0f * dt));
        }
        if (Angle(knife->Rotation(), target->Rotation()) > 2.0f) {
            ready = false;
            knife->SetRotation(Nlerp(knife->Rotation(), target->Rotation(), 2.0f * dt));
        }
        co_await WaitPhysicsStep();
        if (ready) co_return;
    }
}

void LevelManager::Final() {
    ScenesLoader* loader = ScenesLoader::Instance();
    // Without a loader there is no maximum reward to scale, so neither the registration nor the
    // final window happens.
    if (!loader) return;
    // Orders name the same ingredient when they hold the same catalogue entry.
    const bool flourRight = originalOrder.flour && playerResultOrder.flour == originalOrder.flour;
    // An order without a filling never counts as right, even when the player's filling is empty
    // too.
    const bool fillingRight =
        originalOrder.filling && playerResultOrder.filling == originalOrder.filling;
    UI_MainManager* ui = UI_MainManager::Instance();
    UI_BakingJoystick* baking = ui ? ui->bakingJoystick.Get() : nullptr;
    const bool bakingRight = baking && baking->ResultRight();
    const int a = static_cast<int>(flourRight) + static_cast<int>(fillingRight) + static_cast<int>(bakingRight);
    // Each right answer adds a quarter to a base quarter: with a maximum of 50, two right answers
    // give 3 * 0.25 * 50 = 37.5, cut to 37. Three right answers pay the full maximum.
    const int reward = static_cast<int>(static_cast<float>(a + 1) * 0.25f * static_cast<float>(loader->MaxReward()));
    // Zero and one right answer both show one star, though their rewards differ.
    const int stars = a == 0 ? 1 : a;
    // Registered before the window opens, so the reward counts even when there is no window.
    loader->RegisterLevelComplete(reward);
    if (ui)
        if (UI_FinalWindow* window = ui->finalWindow.Get()) window->Open(flourRight, fillingRight, reward, stars);
}

}  // namespace knead
