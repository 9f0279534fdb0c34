// The dough body's bones, rise and shrink routines, physics switches, materials and blend-shape
// morphing (kneading and baking live in DoughControllerModeling.cpp).
#include "game/dough/DoughController.h"

#include <algorithm>

#include "engine/assets/Mesh.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "game/dough/DoughLevel.h"
#include "game/props/BoneReduce.h"
#include "game/props/FillingAdhesive.h"

namespace knead {

// Drives a body made of rigid-body bones through routines that advance once per physics step: one
// moves bones to a target body's positions while growing them, another shrinks them away. Both
// work from index lists that they read anew each pass, so bones can join while a routine runs, and
// a started flag keeps a second one from being launched. Readiness and progress are measured from
// the bones' scales. Once the level reports mixing as ready, the rise ends and the bones stay
// kinematic.
KNEAD_REGISTER_COMPONENT(DoughController);

namespace {

bool LevelMixingReady() {
    DoughLevel* level = DoughLevel::Current();
    return level && level->IsMixingReady();
}

void SetKinematic(const std::vector<Ref<RigidBody>>& bones, bool kinematic) {
    for (const Ref<RigidBody>& bone : bones) {
        if (bone) bone->SetKinematic(kinematic);
    }
}

}  // namespace

void RigidbodysChain::Reflect(Fields& f) {
    f("chain", chain);
}

bool DoughRiseDataExtension::ContainsIndex(const std::vector<DoughRiseData>& list, int index) {
    for (const DoughRiseData& d : list) {
        if (d.indexBone == index) return true;
    }
    return false;
}

DoughData::DoughData(Vec3 position, RigidBody* bone)
    : beginContactPosition(position), rigidbody(bone) {}

// Takes the contact point from the bone's current world position, or the origin when the bone is
// null.
DoughData::DoughData(RigidBody* bone)
    : beginContactPosition(bone ? bone->GetTransform().Position() : Vec3{}), rigidbody(bone) {}

bool DoughDataExtension::ContainsRigidbody(const std::vector<DoughData>& list,
                                           const RigidBody* rigidbody) {
    for (const DoughData& d : list) {
        if (d.rigidbody.Get() == rigidbody) return true;
    }
    return false;
}

void DoughController::Reflect(Fields& f) {
    f("skinnedMeshRenderer", skinnedMeshRenderer)("rigidbodies", rigidbodies)("rootBones", rootBones)(
        "bonesChains", bonesChains)("angleForModeling", angleForModeling)("MaxBakingScale",
                                                                          MaxBakingScale);
}

void DoughController::OnFirstFrame() {
    springEffectDatas.clear();
    springEffectDatas.reserve(rigidbodies.size());
    for (const Ref<RigidBody>& bone : rigidbodies) {
        // An empty slot still gets an entry, at the origin, so the indexes here match those of
        // rigidbodies.
        springEffectDatas.emplace_back(bone ? bone->GetTransform().Position() : Vec3{});
    }
    maxBlendParameter = 1.0f;
    // Room for every bone up front, so contacts during mixing append without allocating.
    dataRiseBones.reserve(rigidbodies.size());
    indexesReduceBones.reserve(rigidbodies.size());
}

// A bad index and an empty slot both give null, so callers need just one test.
RigidBody* DoughController::Bone(int index) const {
    if (index < 0 || index >= BoneCount()) return nullptr;
    return rigidbodies[index].Get();
}

// The inverse of Bone. Null is rejected first because it would otherwise match an empty slot.
int DoughController::IndexBone(const RigidBody* rigidbody) const {
    if (!rigidbody) return -1;
    for (int i = 0; i < BoneCount(); ++i) {
        if (rigidbodies[i].Get() == rigidbody) return i;
    }
    return -1;
}

// Pairs the two bodies' bones by index and sums how far apart they are now, in world position and
// in local scale. Surplus bones of the longer body and pairs with an empty slot add nothing; a
// null target leaves both totals at 0.
void DoughController::RegisterTotalDistanceBones(DoughController* target) {
    TotalBonesPositionDistance = 0.0f;
    TotalBonesScaleDistance = 0.0f;
    if (!target) return;
    int n = std::min(BoneCount(), target->BoneCount());
    for (int i = 0; i < n; ++i) {
        RigidBody* a = Bone(i);
        RigidBody* b = target->Bone(i);
        if (!a || !b) continue;
        TotalBonesPositionDistance +=
            Distance(a->GetTransform().Position(), b->GetTransform().Position());
        TotalBonesScaleDistance +=
            Distance(a->GetTransform().LocalScale(), b->GetTransform().LocalScale());
    }
}

// Holds the bones by constraints alone while they stay non-kinematic; DeactivatePhysics sets the
// same constraints but makes them kinematic as well.
void DoughController::ActivatePhysicsFreeze() {
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (!bone) continue;
        bone->SetKinematic(false);
        bone->SetConstraints(RigidBodyConstraints::FreezeAll);
    }
}

void DoughController::DeactivatePhysics() {
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (!bone) continue;
        bone->SetConstraints(RigidBodyConstraints::FreezeAll);
        bone->SetKinematic(true);
    }
}

void DoughController::StartReduceBone(int indexBone) {
    RigidBody* bone = Bone(indexBone);
    if (!bone) return;  // not a bone of this body: nothing to shrink
    // One entry per bone: a duplicate would shrink the bone twice per pass and count twice toward
    // the list size by which ReduceBonesPass decides that every bone is listed.
    if (std::find(indexesReduceBones.begin(), indexesReduceBones.end(), indexBone) !=
        indexesReduceBones.end())
        return;
    indexesReduceBones.push_back(indexBone);
    bone->SetKinematic(true);
    if (!reduceStarted_) {
        reduceStarted_ = true;
        reduceCoroutine = StartRoutine(Reduce_Coroutine());
    }
}

void DoughController::StartReduceAllBone() {
    for (int i = 0; i < BoneCount(); ++i) StartReduceBone(i);
    // Reached with the flag unset when the loop listed nothing. For a body without bones the pass
    // then finds 0 of 0 listed and the routine ends after one physics step.
    if (!reduceStarted_) {
        reduceStarted_ = true;
        reduceCoroutine = StartRoutine(Reduce_Coroutine());
    }
}

Routine DoughController::Reduce_Coroutine() {
    for (;;) {
        // Bones listed while this runs join at the next pass. Until the list is complete the
        // routine keeps cycling, even if the bones listed so far are already at zero.
        bool ready = ReduceBonesPass(rigidbodies, indexesReduceBones, Time::FixedDeltaTime());
        co_await WaitPhysicsStep();
        if (ready) co_return;
    }
}

void DoughController::StartRiseAndMoveToPosition(int indexBone, DoughController* target) {
    if (!target || !Bone(indexBone) || !target->Bone(indexBone)) return;
    if (DoughRiseDataExtension::ContainsIndex(dataRiseBones, indexBone)) return;
    // The world position is captured now, so later movement of the target body does not change
    // where this bone goes.
    DoughRiseData entry(indexBone, target->Bone(indexBone)->GetTransform().Position());
    dataRiseBones.push_back(entry);
    // The bone must be in the list already, or its own chain would add it a second time. With a
    // chain of bones 3, 4 and 5, a first call for 3 ends with only 3 listed; a later call for 4
    // lists 4 and then 5.
    CheckRiseChains(Bone(indexBone), target);
    if (riseStarted_) return;
    // The very first bone rises alone; chain members join with the bones that follow.
    dataRiseBones.clear();
    dataRiseBones.push_back(entry);
    riseStarted_ = true;
    riseReadyDoughCoroutine = StartRoutine(RiseAndMoveToPosition_Coroutine(target));
}

void DoughController::StartRiseAllBones(DoughController* target) {
    for (int i = 0; i < BoneCount(); ++i) StartRiseAndMoveToPosition(i, target);
}

void DoughController::CheckRiseChains(RigidBody* bone, DoughController* target) {
    if (!bone || !target) return;
    for (const RigidbodysChain& chain : bonesChains) {
        bool holds = false;
        for (const Ref<RigidBody>& member : chain.chain) {
            if (member.Get() == bone) {
                holds = true;
                break;
            }
        }
        if (!holds) continue;
        for (const Ref<RigidBody>& member : chain.chain) {
            int k = IndexBone(member.Get());
            // Members that are not bones of this body, or have no counterpart in the target, are
            // left out.
            if (k < 0 || !target->Bone(k)) continue;
            if (!DoughRiseDataExtension::ContainsIndex(dataRiseBones, k)) {
                dataRiseBones.emplace_back(k, target->Bone(k)->GetTransform().Position());
            }
        }
        return;  // only the first chain that holds the bone counts
    }
}

// Counts bones that have been listed, arrived or not: 5 of 20 gives 0.25. One entry per bone keeps
// the share at 1 or below.
float DoughController::GetPercentRiseBones() const {
    if (rigidbodies.empty()) return 0.0f;
    return static_cast<float>(dataRiseBones.size()) / static_cast<float>(rigidbodies.size());
}

Routine DoughController::RiseAndMoveToPosition_Coroutine(DoughController* target) {
    (void)target;  // the targets were taken into the rise list
    const Vec3 targetScale = Vec3::One() * scaleReadyDough;
    for (;;) {
        // This is the loop's only exit. Arrival of all bones does not end it, because arrived
        // bones are simulated and may drift until mixing is ready.
        if (LevelMixingReady()) {
            SetKinematic(rigidbodies, true);
            co_return;
        }
        const float step = Time::FixedDeltaTime();
        for (size_t n = 0; n < dataRiseBones.size(); ++n) {
            const DoughRiseData entry = dataRiseBones[n];
            RigidBody* bone = Bone(entry.indexBone);
            if (!bone) continue;
            Transform& t = bone->GetTransform();
            Vec3 position = t.Position();
            // At a step of 0.02 a bone covers 0.01 per pass, so one unit takes about a hundred
            // passes.
            if (Distance(position, entry.targetPosition) > 0.01f) {
                t.SetPosition(MoveTowards(position, entry.targetPosition, 0.5f * step));
            } else {
                // Arrived: the simulation holds it from here; a drift is pulled back next pass.
                bone->SetConstraints(RigidBodyConstraints::FreezeRotation);
                bone->SetKinematic(false);
            }
            // Growth does not wait for arrival. It heads for the same scaleReadyDough that
            // CheckReadyMixingDough tests, by at most 0.08 per pass at a step of 0.02.
            t.SetLocalScale(MoveTowards(t.LocalScale(), targetScale, 4.0f * step));
        }
        co_await WaitPhysicsStep();
    }
}

std::shared_ptr<Material> DoughController::GetMaterial() {
    if (!skinnedMeshRenderer) return nullptr;
    return skinnedMeshRenderer->GetMaterial();
}

void DoughController::SetMaterial(const std::shared_ptr<Material>& new_material) {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return;
    size_t slots = mesh->sharedMaterials.size();
    // Takes the larger of the present slot count and the submesh count, so a mesh with 3 submeshes
    // and 1 slot gets 3 slots and no part is left without the material.
    if (mesh->sharedMesh) slots = std::max(slots, mesh->sharedMesh->subMeshes.size());
    mesh->sharedMaterials.assign(slots, new_material);
}

PropertyBlock DoughController::GetMaterialPropertyBlock() const {
    PropertyBlock block;
    if (skinnedMeshRenderer) skinnedMeshRenderer->GetPropertyBlock(block);
    return block;
}

// Moves the mesh one step toward its "Default" shape: that weight rises by 0.5 while the others
// fall by 0.5, within 0 to 100. The step is per call and not scaled by time, so a full change
// takes 200 calls.
void DoughController::MixingColorDough(Vec3 centerRotation, Vec3 center, float radius) {
    (void)centerRotation;
    (void)center;
    (void)radius;
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh || !mesh->sharedMesh) return;
    const auto& shapes = mesh->sharedMesh->blendShapes;
    for (int i = 0; i < static_cast<int>(shapes.size()); ++i) {
        float w = mesh->GetBlendShapeWeight(i);
        if (shapes[i].name == "Default") {
            mesh->SetBlendShapeWeight(i, std::min(100.0f, w + 0.5f));
        } else {
            mesh->SetBlendShapeWeight(i, std::max(0.0f, w - 0.5f));
        }
    }
}

// Tests the x scale only. Empty slots do not hold readiness back, and a body without bones counts
// as ready, although GetMixingDoughProgress reports 0 for it.
bool DoughController::CheckReadyMixingDough() const {
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (bone && bone->GetTransform().LocalScale().x < scaleReadyDough) return false;
    }
    return true;
}

// Averages the x scales as a share of the ready scale. Each bone first gives up 0.001, so a bone
// at that scale counts as 0. The target only limits how many bones are summed; its own scales are
// not read.
float DoughController::GetMixingDoughProgress(const DoughController* target) const {
    if (!target || rigidbodies.empty()) return 0.0f;  // no bones: no progress to speak of
    int n = std::min(BoneCount(), target->BoneCount());
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (RigidBody* bone = Bone(i)) sum += bone->GetTransform().LocalScale().x - 0.001f;
    }
    return sum / (scaleReadyDough * static_cast<float>(BoneCount()));
}

// Starts no routine: it reports whether mixing is done, by the level's word or by the bone scales,
// and if so stops the spin held in mixingReadyDoughCoroutine.
bool DoughController::StartMixingReadyDough(RigidBody* rigidbodyCenter) {
    (void)rigidbodyCenter;
    bool ready = LevelMixingReady() || CheckReadyMixingDough();
    if (ready && mixingReadyDoughCoroutine) StopRoutine(mixingReadyDoughCoroutine);
    return ready;
}

void DoughController::StopMixingReadyDough() {
    if (mixingReadyDoughCoroutine) StopRoutine(mixingReadyDoughCoroutine);
    mixingReadyDoughCoroutine.Reset();
    // Gives the bones back to the simulation only while mixing is unfinished; afterwards they must
    // stay kinematic, as the rise routine leaves them.
    if (!LevelMixingReady()) SetKinematic(rigidbodies, false);
}

Routine DoughController::MixingReadyDough_Coroutine(RigidBody* rigidbodyCenter) {
    (void)rigidbodyCenter;
    SetKinematic(rigidbodies, true);
    // Runs until stopped from outside, turning the body about y by 150 per second, which is 3 per
    // pass at a step of 0.02.
    for (;;) {
        GetTransform().Rotate(Vec3{0.0f, 150.0f * Time::FixedDeltaTime(), 0.0f});
        co_await WaitPhysicsStep();
    }
}

Routine DoughController::MixMaterial_Coroutine() {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh || !mesh->SharedMaterial()) co_return;
    // The fade works on a copy, so other users of the shared material keep their alpha.
    std::shared_ptr<Material> copy = mesh->SharedMaterial()->Clone(mesh->SharedMaterial()->name);
    mesh->SetSharedMaterial(copy);
    for (;;) {
        Color c = copy->GetColor("_Color");
        if (c.a >= 1.0f) co_return;
        // The clamp lets the test above end the routine on the next pass. From alpha 0 the fade
        // takes 12.5 seconds, or 625 steps of 0.02.
        c.a = std::min(1.0f, c.a + 0.08f * Time::FixedDeltaTime());
        copy->SetColor("_Color", c);
        co_await WaitPhysicsStep();
    }
}

void DoughController::AddFilling(int index, FillingAdhesive* filling) {
    RigidBody* bone = Bone(index);
    if (!bone || !filling) return;
    Transform& t = filling->GetTransform();
    // Read before the change of parent and written back after it, so the filling keeps its local
    // coordinates under the bone; its world position may therefore change.
    Vec3 local = t.LocalPosition();
    filling->SetNewParent(&bone->GetSceneObject(), 0.6f);
    t.SetLocalPosition(local);
}

RigidBody* DoughController::GlueFilling(SceneObject* filling) const {
    if (!filling || rigidbodies.empty()) return nullptr;
    DoughLevel* level = DoughLevel::Current();
    Transform* container = level ? level->GetFillingContainer() : nullptr;
    if (!container || filling->GetTransform().Parent() != container) return nullptr;
    Vec3 p = filling->GetTransform().Position();
    RigidBody* best = Bone(0);
    float bestDistance = 1000.0f;
    for (int i = 0; i < BoneCount(); ++i) {
        RigidBody* bone = Bone(i);
        if (!bone) continue;
        float d = Distance(bone->GetTransform().Position(), p);
        if (d < bestDistance) {
            best = bone;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace knead
