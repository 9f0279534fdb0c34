// The level's stages 1 to 3: pouring flour and water, adding the filling and mixing.
#include "game/level/LevelManager.h"

#include <algorithm>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "game/controls/UI_AddingFlourJoystick.h"
#include "game/controls/UI_AddingWaterJoystick.h"
#include "game/controls/UI_MixingJoystick.h"
#include "game/dough/DoughController.h"
#include "game/props/DynamicFlourBoxController.h"
#include "game/props/FillingAdhesive.h"
#include "game/props/FillingController.h"
#include "game/props/WaterMeshController.h"
#include "game/ui/UI_FillingChoice.h"
#include "game/ui/UI_MainManager.h"

namespace knead {

namespace {
// Takes the level through pouring, filling and mixing. Animation events and joysticks call in when
// a step ends, and each handler hides the finished control, sends the props back and triggers the
// next animation. The flags isRiseFlourReady, isRiseWaterReady, mixingColorsReady and mixingReady
// record finished steps, so that a late arrival does not reopen one. During mixing, MixDough
// shrinks the flour bone by bone while the ready dough grows, and OnMixingReady then hands over to
// the modeling coroutine.
void SetSpeed(const Ref<Animator>& animator, float speed) {
    if (Animator* a = animator.Get()) a->speed = speed;
}
void Trigger(const Ref<Animator>& animator, const char* name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}
}  // namespace

void LevelManager::StartStage_1_Dough() {
    UI_MainManager* ui = UI_MainManager::Instance();
    UI_AddingFlourJoystick* flour = ui ? ui->addFlourJoystick.Get() : nullptr;
    // The box is reached through the flour joystick; if either is missing, the opening is skipped
    // but the stage animation still runs.
    if (DynamicFlourBoxController* box = flour ? flour->GetFlourBoxController() : nullptr) box->OpenBoxAnimation();
    SetSpeed(animator_CreateDoughStage, 1);
}

void LevelManager::OnEndFlyFlourBox() {
    // Once the flour is done, a further arrival must not show the joystick again or trigger the
    // rise a second time.
    if (isRiseFlourReady) return;
    UI_MainManager* ui = UI_MainManager::Instance();
    if (UI_AddingFlourJoystick* flour = ui ? ui->addFlourJoystick.Get() : nullptr)
        flour->GetSceneObject().SetActive(true);
    // Speed 0 holds the stage animation, so the rise does not run on by itself after the trigger.
    SetSpeed(animator_CreateDoughStage, 0);
    Trigger(animator_CreateDoughStage, "RiseFlour");
}

void LevelManager::OnRiseFlourReady() {
    // Set first, so that an arrival event of the flour box from now on is ignored by
    // OnEndFlyFlourBox.
    isRiseFlourReady = true;
    UI_MainManager* ui = UI_MainManager::Instance();
    if (UI_AddingFlourJoystick* flour = ui ? ui->addFlourJoystick.Get() : nullptr) {
        flour->ForceStop();
        flour->GetSceneObject().SetActive(false);
    }
    Trigger(animator_dynamicFlourBoxes, "Back");
    // The stage animator is held again for the water. OnAddingWaterReady sets its speed back to 1,
    // while the jug has its own animator and flies in meanwhile.
    SetSpeed(animator_CreateDoughStage, 0);
    Trigger(animator_CreateDoughStage, "RiseWater");
    Trigger(animator_dynamicJug, "AddWater");
}

void LevelManager::OnEndFlyJugToBowl() {
    if (isRiseWaterReady) return;
    UI_MainManager* ui = UI_MainManager::Instance();
    if (UI_AddingWaterJoystick* water = ui ? ui->addWaterJoystick.Get() : nullptr) {
        water->GetSceneObject().SetActive(true);
        water->StartPour();
    }
}

void LevelManager::OnAddingWaterReady() {
    isRiseWaterReady = true;
    Trigger(animator_dynamicJug, "Back");
    UI_MainManager* ui = UI_MainManager::Instance();
    if (UI_AddingWaterJoystick* water = ui ? ui->addWaterJoystick.Get() : nullptr) {
        water->GetSceneObject().SetActive(false);
        water->ForceStop();
    }
    SetSpeed(animator_CreateDoughStage, 1);
    // The filling stage does not start here; it begins with a separate call to
    // StartStage_2_Filling.
    if (UI_FillingChoice* choice = ui ? ui->fillingChoiceWindow.Get() : nullptr) choice->Open();
}

void LevelManager::StartStage_2_Filling() {
    if (WaterMeshController* water = waterController.Get()) water->ActivatePhysicsFreeze();
    if (Transform* container = FillingContainer.Get()) container->GetSceneObject().SetActive(true);
    // The filling container is active for a quarter of a second before the mixer stage begins.
    StartTimer(0.25f, [this] { StartStage_3_Mixer(); });
}

void LevelManager::StartStage_3_Mixer() {
    if (Animator* mixer = animator_MixerStage.Get()) mixer->SetEnabled(true);
    WaterMeshController* water = waterController.Get();
    if (water) water->ActivatePhysicsFreeze();
    // Both registrations come before any mixing, while the bones of the doughs and the water still
    // have their starting state.
    if (DoughController* ready = doughMixingReady.Get()) ready->RegisterTotalDistanceBones(doughMixingStart.Get());
    if (water) water->RegisterTotalScaleBones();
}

void LevelManager::SetIsMixingColorsReady(bool value) {
    // Acts only on the change from false to true: the filling breaks up and the flour freezes at
    // once, and a second later the parts are attached to the water. Passing false arms it again.
    if (value && !mixingColorsReady) {
        ForceDestructFilling();
        StartTimer(1.0f, [this] { ForceAdhesiveFilling(); });
        if (DoughController* flour = doughMixingStart.Get()) flour->ActivatePhysicsFreeze();
    }
    mixingColorsReady = value;
}

void LevelManager::ForceDestructFilling() {
    Transform* container = FillingContainer.Get();
    for (const Ref<FillingController>& piece : fillingControllers) {
        FillingController* p = piece.Get();
        // Pieces that are switched off or already gone are passed over, so the list may hold
        // fillings that are not in the bowl.
        if (p && p->GetSceneObject().ActiveSelf()) p->Destruct(container);
    }
}

void LevelManager::ForceAdhesiveFilling() {
    WaterMeshController* water = waterController.Get();
    // Mixed within the second after the colours: the filling is on the dough already, and the
    // water it would stick to is gone.
    if (!water || mixingReady) return;
    for (const Ref<FillingAdhesive>& part : fillingParts) {
        FillingAdhesive* p = part.Get();
        if (!p) continue;
        if (RigidBody* bone = water->NearestBone(p->GetTransform().Position())) p->ForceAdhesive(bone);
    }
}

// Bones are paired by index: touching flour bone i raises bone i of the ready dough and shrinks
// the flour one. The share of risen bones then decides the rest. At 0.6 all water and flour bones
// shrink but the dough still rises bone by bone; from 0.8 all its bones rise. Past a threshold
// each further call repeats these orders, so the called methods must accept repeats.
void LevelManager::MixDough(RigidBody* bone) {
    DoughController* flour = doughMixingStart.Get();
    DoughController* ready = doughMixingReady.Get();
    if (!flour || !ready || !bone) return;
    const int i = flour->IndexBone(bone);
    if (i < 0) return;
    // The flour may have more bones than the ready dough; an extra one has no partner and is
    // skipped, yet the thresholds below are still checked.
    if (i < ready->BoneCount()) {
        ready->StartRiseAndMoveToPosition(i, doughMixingTarget.Get());
        flour->StartReduceBone(i);
    }
    if (ready->GetPercentRiseBones() < 0.5f) return;
    if (WaterMeshController* water = waterController.Get()) water->StartAllBonesReduce();
    flour->StartReduceAllBone();
    if (ready->GetPercentRiseBones() >= 0.8f) ready->StartRiseAllBones(doughMixingTarget.Get());
}

float LevelManager::MixingDoughProgress() {
    WaterMeshController* water = waterController.Get();
    DoughController* ready = doughMixingReady.Get();
    const float waterTerm = water ? water->ReduceBonesProgress() : 0.0f;
    const float doughTerm = ready ? ready->GetMixingDoughProgress(doughMixingStart.Get()) : 0.0f;
    // Water and dough count half each: 1.0 for the water and 0.4 for the dough give 0.7. A missing
    // object adds 0, which keeps the sum from reaching its full value.
    return 0.5f * waterTerm + 0.5f * doughTerm;
}

void LevelManager::CreateMixingWaterEffect(Vec3 pos) {
    // Water and dough effects share one handle, so a running effect of either kind holds back
    // both.
    if (mixingEffectsCoroutine.IsRunning()) return;
    mixingEffectsCoroutine = StartRoutine(MixingWaterEffects_Coroutine(pos));
}

void LevelManager::CreateMixingDoughEffect(Vec3 pos) {
    if (mixingEffectsCoroutine.IsRunning()) return;
    mixingEffectsCoroutine = StartRoutine(MixingDoughEffects_Coroutine(pos));
}

namespace {
// An instance of the effect template at `pos`, kept in the level's list; null without a template.
SceneObject* SpawnMixingEffect(LevelManager& level, const std::shared_ptr<Template>& effect, Vec3 pos) {
    if (!effect) return nullptr;
    SceneObject* clone = World::Current().Instantiate(*effect);
    if (!clone) return nullptr;
    clone->GetTransform().SetPosition(pos);
    // Recorded so that OnMixingReady can destroy the instances whose routines were stopped or are
    // still waiting.
    level.effectsClones.push_back(clone);
    return clone;
}

void RetireMixingEffect(LevelManager& level, SceneObject* clone) {
    auto& list = level.effectsClones;
    // The entry is removed while the clone still exists and can be matched. The loop must stop
    // after erase, which invalidates the iterator.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->Get() == clone) {
            list.erase(it);
            break;
        }
    }
    World::Current().Destroy(clone);
}

void StopParticles(SceneObject* clone) {
    if (ParticleEffect* p = clone->GetComponentInChildren<ParticleEffect>(true)) p->Stop();
}
}  // namespace

Routine LevelManager::MixingWaterEffects_Coroutine(Vec3 pos) {
    mixingEffectsCoroutine.Reset();
    // Held as a Ref because OnMixingReady may destroy the instance during a wait; it is checked
    // again after each wait before use.
    Ref<SceneObject> clone = SpawnMixingEffect(*this, MixingWaterEffect, pos);
    if (!clone) co_return;
    co_await WaitSeconds(1);
    // Frees the handle after one second, so the next effect may start while this one fades. The
    // instance is stopped now and destroyed a second later.
    mixingEffectsCoroutine.Reset();
    if (!clone) co_return;
    StopParticles(clone.Get());
    co_await WaitSeconds(1);
    if (clone) RetireMixingEffect(*this, clone.Get());
}

Routine LevelManager::MixingDoughEffects_Coroutine(Vec3 pos) {
    mixingEffectsCoroutine.Reset();
    Ref<SceneObject> clone = SpawnMixingEffect(*this, MixingDoughEffect, pos);
    if (!clone) co_return;
    co_await WaitSeconds(1);
    mixingEffectsCoroutine.Reset();
    // The dough effect lives longer than the water one: the handle is freed at 1 s, the particles
    // stop at 3 s and the instance goes at 4 s.
    co_await WaitSeconds(2);
    if (!clone) co_return;
    StopParticles(clone.Get());
    co_await WaitSeconds(1);
    if (clone) RetireMixingEffect(*this, clone.Get());
}

namespace {
// A piece taken onto a dough bone sits most of the bone's reach out from it, on the side that
// faces away from the dough's middle (`middle`): in the dough's surface, where it shows.
void OntoTheBone(FillingAdhesive& piece, RigidBody& bone, Vec3 middle) {
    float reach = 0.02f;
    if (SphereCollider* sphere = bone.GetComponent<SphereCollider>()) reach = sphere->Radius();
    Transform& b = bone.GetTransform();
    Vec3 out = b.Position() - middle;
    out = out.SqrLength() > 1e-8f ? out.Normalized() : Vec3{0, 1, 0};
    piece.GetTransform().SetPosition(b.Position() + out * (0.8f * reach * b.LossyScale().x));
    piece.SetMoveToCenter(false);
}

Vec3 MiddleOf(const DoughController& dough) {
    Vec3 sum{};
    int n = 0;
    for (int i = 0; i < dough.BoneCount(); ++i)
        if (RigidBody* bone = dough.Bone(i)) {
            sum = sum + bone->GetTransform().Position();
            ++n;
        }
    return n ? sum * (1.0f / static_cast<float>(n)) : Vec3{};
}
}  // namespace

void LevelManager::RehomeFilling(DoughController* dough) {
    Transform* container = FillingContainer.Get();
    const Vec3 middle = dough ? MiddleOf(*dough) : Vec3{};
    for (const Ref<FillingAdhesive>& part : fillingParts) {
        FillingAdhesive* p = part.Get();
        if (!p) continue;
        Transform* home = container;
        if (dough) {
            // The nearest bone asks that the piece is directly in the container.
            if (container && p->GetTransform().Parent() != container) p->Rehome(container);
            if (RigidBody* bone = dough->GlueFilling(&p->GetSceneObject())) {
                p->Rehome(&bone->GetTransform());
                OntoTheBone(*p, *bone, middle);
                continue;
            }
        }
        if (home && p->GetTransform().Parent() != home) p->Rehome(home);
    }
}

void LevelManager::OnMixingReady() {
    if (mixingReady) return;
    // The glued filling would go with the water: it is taken onto the mixed dough's bones.
    RehomeFilling(doughMixingReady.Get());
    if (DoughController* flour = doughMixingStart.Get()) flour->GetSceneObject().SetActive(false);
    if (WaterMeshController* water = waterController.Get()) water->GetSceneObject().SetActive(false);
    DoughController* ready = doughMixingReady.Get();
    if (ready) ready->DeactivatePhysics();
    if (Transform* container = FillingContainer.Get()) {
        if (ready) container->SetParent(&ready->GetTransform(), true);
    }
    mixingReady = true;
    UI_MainManager* ui = UI_MainManager::Instance();
    if (UI_MixingJoystick* mixing = ui ? ui->mixingJoystick.Get() : nullptr) {
        Ref<Animator> mixerStage = animator_MixerStage;
        mixing->StopMixingStage([mixerStage] { Trigger(mixerStage, "Return"); });
    }
    StartRoutine(Stage_4_Modeling_Coroutine());
    if (mixingEffectsCoroutine.IsRunning()) StopRoutine(mixingEffectsCoroutine);
    // The list keeps its entries: the effect routines still waiting find their instance gone.
    for (const Ref<SceneObject>& clone : effectsClones)
        if (SceneObject* c = clone.Get()) World::Current().Destroy(c);
}

}  // namespace knead
