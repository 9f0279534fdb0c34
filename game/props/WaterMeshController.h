// The water mass in the bowl: bone rigid bodies under a skinned mesh that freeze for contacts,
// shrink under the mixer, swirl, carry the filling pieces and show the flour's lumps.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace knead {

class Material;
class RigidBody;
class SkinnedMesh;

class WaterMeshController : public Component {
public:
    Ref<SkinnedMesh> skinnedMeshRenderer;
    std::vector<Ref<RigidBody>> rigidbodies;
    std::vector<int> indexesReduceBones;
    float TotalScaleBones = 0.0f;
    RoutineHandle reduceCoroutine;

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;

    int IndexBone(const RigidBody* bone) const;

    void ActivatePhysicsFreeze();
    // Starts shrinking a touched bone, once the colour phase of mixing is over.
    void StartReduceBone(RigidBody* rb_bone);
    void StartAllBonesReduce();
    Routine Reduce_Coroutine();
    bool CheckReadyReduceBones() const;

    void RegisterTotalScaleBones();
    // 0 at registration, 1 once every bone stands at scale 0.1 (a little more below that).
    float ReduceBonesProgress() const;

    // Slots showing the lumps material get `new_material`; the others keep theirs.
    void ResetLumpsMaterial(const std::shared_ptr<Material>& new_material);
    // Bones within `radius` of `center` orbit it about the world vertical by `angle` degrees.
    void RotateBones(Vec3 center, float radius, float angle);
    void RemovePhysics();
    // The bone nearest to `position` (ties keep the lower index); null without bones.
    RigidBody* NearestBone(Vec3 position) const;

private:
    void StartReduceRoutine();
    bool reduceStarted_ = false;
};

}  // namespace knead
