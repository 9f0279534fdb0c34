// The water mass: freezing, shrinking under the mixer, swirling, lumps material, nearest bone.
#include "game/props/WaterMeshController.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/props/BoneReduce.h"
#include "game/props/PropLevel.h"

namespace knead {

// Treats the list of bone bodies as the water's shape: shrinking, swirling and progress all work
// through the bones' transforms. Touched bones are queued by index, and a single routine passes
// that queue to the shared shrinking pass on each physics step until the pass reports it is done.
// Progress is measured against a total that must be registered before shrinking starts. Empty bone
// entries keep their place in the list, because the queue relies on stable indexes.
KNEAD_REGISTER_COMPONENT(WaterMeshController);

void WaterMeshController::Reflect(Fields& f) {
    f("skinnedMeshRenderer", skinnedMeshRenderer)("rigidbodies", rigidbodies);
}

void WaterMeshController::OnFirstFrame() {
    // Contacts append during mixing; with room for every bone they never allocate.
    indexesReduceBones.reserve(rigidbodies.size());
}

int WaterMeshController::IndexBone(const RigidBody* bone) const {
    // Without this a null argument would match the first empty entry and return a valid-looking
    // index.
    if (!bone) return -1;
    for (size_t i = 0; i < rigidbodies.size(); ++i) {
        if (rigidbodies[i].Get() == bone) return static_cast<int>(i);
    }
    return -1;
}

void WaterMeshController::ActivatePhysicsFreeze() {
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (!bone) continue;
        // Non-kinematic but fully frozen: the bones take part in the simulation as dynamic bodies,
        // yet contacts cannot move or turn them.
        bone->SetKinematic(false);
        bone->SetConstraints(RigidBodyConstraints::FreezeAll);
    }
}

void WaterMeshController::StartReduceBone(RigidBody* rb_bone) {
    PropLevel* level = PropLevel::Current();
    if (!level || !level->IsMixingColorsReady()) return;
    int k = IndexBone(rb_bone);
    if (k < 0) return;
    if (std::find(indexesReduceBones.begin(), indexesReduceBones.end(), k) !=
        indexesReduceBones.end())
        return;
    indexesReduceBones.push_back(k);
    rb_bone->SetKinematic(true);
    StartReduceRoutine();
}

void WaterMeshController::StartAllBonesReduce() {
    for (int i = 0; i < static_cast<int>(rigidbodies.size()); ++i) {
        // Bones already queued by contact are left alone, so the two ways of starting can be
        // mixed. Unlike the contact path, this one does not wait for the colour phase and leaves
        // the bodies' settings unchanged.
        if (std::find(indexesReduceBones.begin(), indexesReduceBones.end(), i) ==
            indexesReduceBones.end())
            indexesReduceBones.push_back(i);
    }
    StartReduceRoutine();
}

void WaterMeshController::StartReduceRoutine() {
    if (reduceStarted_) return;
    reduceStarted_ = true;
    // Owned by the level, so it keeps shrinking after the water object is switched off.
    PropLevel* level = PropLevel::Current();
    Component* host = level ? &level->RoutineHost() : this;
    reduceCoroutine = host->StartRoutine(Reduce_Coroutine());
}

Routine WaterMeshController::Reduce_Coroutine() {
    // With the level as host the routine can outlive this component, so the reference is tested
    // after every wait, before any member is touched.
    Ref<WaterMeshController> self(this);
    for (;;) {
        if (!self) co_return;
        bool ready = ReduceBonesPass(rigidbodies, indexesReduceBones, Time::FixedDeltaTime());
        co_await WaitPhysicsStep();
        if (ready) co_return;
    }
}

bool WaterMeshController::CheckReadyReduceBones() const {
    for (const Ref<RigidBody>& bone : rigidbodies) {
        // Scale 0.1 counts as gone here, the same baseline the progress sums subtract. An empty
        // list is ready at once.
        if (bone && bone->GetTransform().LocalScale().x > 0.1f) return false;
    }
    return true;
}

void WaterMeshController::RegisterTotalScaleBones() {
    // Starting from zero lets the total be registered again without adding to the old one.
    TotalScaleBones = 0.0f;
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (bone) TotalScaleBones += bone->GetTransform().LocalScale().x - 0.1f;
    }
}

float WaterMeshController::ReduceBonesProgress() const {
    if (TotalScaleBones == 0.0f) return 0.0f;  // never registered, or nothing to shrink
    float sum = 0.0f;
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (bone) sum += bone->GetTransform().LocalScale().x - 0.1f;
    }
    // Two bones at scale 1 register 1.8; when both have shrunk to 0.55 the sum is 0.9 and the
    // progress 0.5.
    return 1.0f - sum / TotalScaleBones;
}

void WaterMeshController::ResetLumpsMaterial(const std::shared_ptr<Material>& new_material) {
    SkinnedMesh* mesh = skinnedMeshRenderer.Get();
    if (!mesh) return;
    // The renderer's own copies carry the " (Instance)" names the lumps slots are known by.
    for (std::shared_ptr<Material>& slot : mesh->Materials()) {
        // The slot is bound by reference, so the assignment changes the slot itself and not a
        // local copy of the pointer.
        if (slot && slot->name == "Lumps (Instance)") slot = new_material;
    }
}

void WaterMeshController::RotateBones(Vec3 center, float radius, float angle) {
    const Quat turn = Euler(0.0f, angle, 0.0f);
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (!bone) continue;
        Transform& t = bone->GetTransform();
        Vec3 p = t.Position();
        // The distance includes height, so a bone far above or below the centre is left out even
        // if it is close in plan.
        if (Distance(p, center) > radius) continue;
        // The offset from the centre is turned, not the position itself, which keeps the bone's
        // distance and height. Turning the rotation by the same amount keeps the bone facing the
        // same way relative to the centre.
        t.SetPositionAndRotation(center + turn * (p - center), turn * t.Rotation());
    }
}

void WaterMeshController::RemovePhysics() {
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (!bone) continue;
        // The body itself stays, so code that moves or scales bones through this list still works.
        if (Collider* collider = bone->GetComponent<Collider>()) World::Current().Destroy(collider);
        bone->SetKinematic(true);
        bone->SetConstraints(RigidBodyConstraints::FreezeAll);
    }
}

RigidBody* WaterMeshController::NearestBone(Vec3 position) const {
    if (rigidbodies.empty()) return nullptr;
    // This first entry is the answer until a live bone is found closer than 1000 units.
    RigidBody* best = rigidbodies[0].Get();
    float bestDistance = 1000.0f;
    for (const Ref<RigidBody>& bone : rigidbodies) {
        if (!bone) continue;
        float d = Distance(bone->GetTransform().Position(), position);
        if (bestDistance > d) {
            best = bone.Get();
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace knead
